#pragma once

// What is known of the consents the application needs: accessibility trust (to read other
// applications' fields and type into them) and, per supported browser, whether it may be
// asked for its page. One instance lives for the whole run, on the main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <sys/types.h>

#include "app/context/BrowserAutomation.h"
#include "app/context/BrowserProbe.h"
#include "core/observe/Property.h"
#include "core/services/AutomationStatus.h"
#include "platform/accessibility/Accessibility.h"

namespace textorra::app {

class BrowserWatch;

class Permissions {
 public:
  using BrowserStatus = std::map<std::string, AutomationStatus>;

  // Trust is read twice: once for now, once for the launch. Everything given must outlive
  // the object.
  Permissions(platform::Accessibility& accessibility, BrowserProbe& browsers);
  ~Permissions();
  Permissions(const Permissions&) = delete;
  Permissions& operator=(const Permissions&) = delete;

  // Trust as last read from the system.
  bool accessibilityGranted() const { return accessibilityGranted_.get(); }
  Signal<bool>& accessibilityGrantedChanged() { return accessibilityGranted_.changed; }
  // Stores the system's current trust (the menu, settings and onboarding do each time
  // they are shown).
  void refreshAccessibility();
  // Pasting needs trust now and at launch: a trust given later counts after a restart.
  bool accessibilityGrantedAtLaunch() const { return accessibilityGrantedAtLaunch_; }
  // Switches the desktop's accessibility on (there is no prompt) and stores the trust.
  void requestAccessibility();
  // What shows the desktop's accessibility settings; nothing until one is given.
  void setAccessibilitySettingsOpener(std::function<void()> open);
  // requestAccessibility(), then the desktop's accessibility settings, as every "Erlauben …"
  // of the application does.
  void requestAccessibilityInSettings();

  // Per installed supported browser, by its bundleID; empty until the first refresh.
  const BrowserStatus& browserStatus() const { return browserStatus_.get(); }
  Signal<BrowserStatus>& browserStatusChanged() { return browserStatus_.changed; }
  // True when a browser still waits for the user's decision.
  bool browserNeedsPermission() const;
  // Reads every supported browser's status again, without asking anybody.
  void refreshBrowsers();
  // How a request for a browser ended.
  enum class BrowserRequest {
    done,        // nothing had to be started, or the browser runs now
    notStarted,  // the browser did not run, and starting it failed
  };
  // There is nothing to ask on this desktop: a browser that is installed but not running
  // is started in the background and awaited, then every status is read again. `finished`
  // is called once that is done, also when the browser could not be started.
  void requestBrowserAccess(const BrowserAutomation::Browser& browser,
                            std::function<void(BrowserRequest)> finished);
  // While the returned connection lives, the statuses are read again every second, so a
  // browser started or quit elsewhere shows without a click. Watchers share one timer.
  [[nodiscard]] Connection watchBrowsers();

  // Starts the application at `executable` again once `process` has exited, then calls
  // `terminate`. The path reaches the shell as an argument, never as script text. False,
  // without terminating, when `executable` is no program that can be run or the waiting
  // shell could not be started.
  static bool relaunch(const std::filesystem::path& executable, pid_t process,
                       const std::function<void()>& terminate);

 private:
  platform::Accessibility& accessibility_;
  BrowserProbe& browsers_;
  Property<bool> accessibilityGranted_;
  const bool accessibilityGrantedAtLaunch_;
  Property<BrowserStatus> browserStatus_;
  std::function<void()> openAccessibilitySettings_;
  // Shared with the watchers' connections, which may outlive this object.
  std::shared_ptr<BrowserWatch> watch_;
};

}  // namespace textorra::app
