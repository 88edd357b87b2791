#pragma once

// What the permissions learn about a supported browser: whether it is installed and its
// status. The desktop answers in the application; tests of the settings and onboarding
// views give any answer they need.

#include "app/context/BrowserAutomation.h"
#include "core/services/AutomationStatus.h"
#include "platform/workspace/Workspace.h"
#include "platform/workspace/linux/ApplicationIdentity.h"

namespace textorra::app {

class BrowserProbe {
 public:
  virtual ~BrowserProbe() = default;
  virtual bool isInstalled(const BrowserAutomation::Browser& browser) = 0;
  virtual AutomationStatus status(const BrowserAutomation::Browser& browser) = 0;
};

// Installed: a desktop entry under one of its ids, or running. Status: as
// BrowserAutomation::status says.
class DesktopBrowserProbe final : public BrowserProbe {
 public:
  // Both must outlive the probe.
  DesktopBrowserProbe(platform::Workspace& workspace, platform::x11::DesktopEntries& entries);

  bool isInstalled(const BrowserAutomation::Browser& browser) override;
  AutomationStatus status(const BrowserAutomation::Browser& browser) override;

 private:
  platform::Workspace& workspace_;
  platform::x11::DesktopEntries& entries_;
};

}  // namespace textorra::app
