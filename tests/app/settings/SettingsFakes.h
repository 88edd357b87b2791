#pragma once

// Stand-ins for what the privacy and advanced tabs read: browsers with any status,
// installed applications, and a value the controller would own.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/context/BrowserProbe.h"
#include "app/settings/InstalledApplications.h"
#include "app/shell/SignalBridge.h"
#include "core/observe/Property.h"

namespace textorra::app::testing {

// Installed browsers by id, each with the status it answers.
class AnswerProbe final : public BrowserProbe {
 public:
  std::map<std::string, AutomationStatus> installed;
  bool isInstalled(const BrowserAutomation::Browser& browser) override {
    return installed.contains(browser.bundleID);
  }
  AutomationStatus status(const BrowserAutomation::Browser& browser) override {
    return installed.at(browser.bundleID);
  }
  // Started at once; from then on it answers `statusOnceOpened`.
  void openInBackground(const BrowserAutomation::Browser& browser,
                        std::function<void()> done) override {
    opened.push_back(browser.bundleID);
    installed.insert_or_assign(browser.bundleID, statusOnceOpened);
    done();
  }

  AutomationStatus statusOnceOpened = AutomationStatus::granted();
  std::vector<std::string> opened;
};

class FakeApplications final : public InstalledApplications {
 public:
  explicit FakeApplications(std::vector<platform::x11::DesktopEntry> entries)
      : entries_(std::move(entries)) {}
  std::vector<platform::x11::DesktopEntry> all() override { return entries_; }
  std::optional<platform::x11::DesktopEntry> entry(std::string_view id) override {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const auto& entry) { return entry.id == id; });
    if (found == entries_.end()) {
      return std::nullopt;
    }
    return *found;
  }

 private:
  std::vector<platform::x11::DesktopEntry> entries_;
};

// A value as the controller would keep it.
template <typename T>
Observed<T> observe(Property<T>& property) {
  return {[&property] { return property.get(); },
          [&property](std::function<void()> changed) {
            return property.changed.connect([changed](const T&) { changed(); });
          }};
}

}  // namespace textorra::app::testing
