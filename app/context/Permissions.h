#pragma once

// What is known of the consents the application needs: accessibility trust (to read other
// applications' fields and type into them) and, per supported browser, whether it may be
// asked for its page. One instance lives for the whole run, on the main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <sys/types.h>

#include "app/context/BrowserAutomation.h"
#include "app/context/BrowserProbe.h"
#include "core/observe/Property.h"
#include "core/services/AutomationStatus.h"
#include "platform/accessibility/Accessibility.h"

namespace textorra::app {

class Permissions {
 public:
  using BrowserStatus = std::map<std::string, AutomationStatus>;

  // Trust is read twice: once for now, once for the launch. Everything given must outlive
  // the object.
  Permissions(platform::Accessibility& accessibility, BrowserProbe& browsers);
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

  // Per installed supported browser, by its bundleID; empty until the first refresh.
  const BrowserStatus& browserStatus() const { return browserStatus_.get(); }
  Signal<BrowserStatus>& browserStatusChanged() { return browserStatus_.changed; }
  // True when a browser still waits for the user's decision.
  bool browserNeedsPermission() const;
  // Reads every supported browser's status again, without asking anybody.
  void refreshBrowsers();
  // There is nothing to ask on this desktop: the status is read again. A browser that
  // does not run is not started for it.
  void requestBrowserAccess(const BrowserAutomation::Browser& browser);

  // Starts the application at `executable` again once `process` has exited, then calls
  // `terminate` (in every case). The path reaches the shell as an argument, never as
  // script text. False when the waiting shell could not be started.
  static bool relaunch(const std::filesystem::path& executable, pid_t process,
                       const std::function<void()>& terminate);

 private:
  platform::Accessibility& accessibility_;
  BrowserProbe& browsers_;
  Property<bool> accessibilityGranted_;
  const bool accessibilityGrantedAtLaunch_;
  Property<BrowserStatus> browserStatus_;
};

}  // namespace textorra::app
