#include "app/context/BrowserAutomation.h"

#include <algorithm>

namespace textorra::app::BrowserAutomation {

const std::vector<Browser>& supported() {
  static const std::vector<Browser> browsers{
      {"firefox", "Firefox", {"firefox", "firefox-esr", "org.mozilla.firefox"}},
      {"google-chrome", "Google Chrome", {"google-chrome", "com.google.Chrome"}},
      {"chromium", "Chromium", {"chromium", "chromium-browser", "org.chromium.Chromium"}},
  };
  return browsers;
}

const Browser* browserFor(std::string_view applicationID) {
  for (const Browser& browser : supported()) {
    const auto& ids = browser.applicationIDs;
    if (std::find(ids.begin(), ids.end(), applicationID) != ids.end()) {
      return &browser;
    }
  }
  return nullptr;
}

bool runsAs(const platform::RunningApplication& application, const Browser& browser) {
  const auto& ids = browser.applicationIDs;
  return application.bundleIdentifier &&
         std::find(ids.begin(), ids.end(), *application.bundleIdentifier) != ids.end();
}

AutomationStatus status(platform::Workspace& workspace, std::string_view bundleID) {
  // Nothing runs under no id. (Where the system has a permission query, -1 stands for one
  // that could not be made; no query exists here, so there is nothing unknown to show.)
  if (bundleID.empty()) {
    return AutomationStatus::notRunning();
  }
  const Browser* browser = browserFor(bundleID);
  const auto running = workspace.runningApplications();
  const bool runs = std::any_of(running.begin(), running.end(), [&](const auto& application) {
    return browser != nullptr ? runsAs(application, *browser)
                              : application.bundleIdentifier == bundleID;
  });
  return runs ? AutomationStatus::granted() : AutomationStatus::notRunning();
}

}  // namespace textorra::app::BrowserAutomation
