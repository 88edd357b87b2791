#include "app/context/BrowserProbe.h"

#include <algorithm>

namespace textorra::app {

DesktopBrowserProbe::DesktopBrowserProbe(platform::Workspace& workspace,
                                         platform::x11::DesktopEntries& entries)
    : workspace_(workspace), entries_(entries) {}

bool DesktopBrowserProbe::isInstalled(const BrowserAutomation::Browser& browser) {
  const auto& ids = browser.applicationIDs;
  if (std::any_of(ids.begin(), ids.end(),
                  [&](const auto& id) { return entries_.byId(id).has_value(); })) {
    return true;
  }
  // A browser started from elsewhere (an unpacked download) counts as installed.
  const auto running = workspace_.runningApplications();
  return std::any_of(running.begin(), running.end(), [&](const auto& application) {
    return BrowserAutomation::runsAs(application, browser);
  });
}

AutomationStatus DesktopBrowserProbe::status(const BrowserAutomation::Browser& browser) {
  return BrowserAutomation::status(workspace_, browser.bundleID);
}

}  // namespace textorra::app
