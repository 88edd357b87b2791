#pragma once

// What the permissions learn about a supported browser: whether it is installed and its
// status. The desktop answers in the application; tests of the settings and onboarding
// views give any answer they need.

#include <QObject>
#include <functional>
#include <memory>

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
  // Starts the installed browser without giving it the keyboard and calls `opened` once it
  // runs, or once it is clear that it will not. A probe that cannot start browsers calls
  // it at once.
  virtual void openInBackground(const BrowserAutomation::Browser& browser,
                                std::function<void()> opened) {
    static_cast<void>(browser);
    opened();
  }
};

// Installed: a desktop entry under one of its ids, or running. Status: as
// BrowserAutomation::status says.
class DesktopBrowserProbe final : public BrowserProbe {
 public:
  // Both must outlive the probe.
  DesktopBrowserProbe(platform::Workspace& workspace, platform::x11::DesktopEntries& entries);

  bool isInstalled(const BrowserAutomation::Browser& browser) override;
  AutomationStatus status(const BrowserAutomation::Browser& browser) override;
  // Launches its first installed desktop entry with a startup id that asks the window
  // manager not to focus the new window, then waits up to `startTimeoutMs` for it to run;
  // a started program that ends with a failure before the browser runs (a browser that
  // refuses to run as root) ends the wait at once.
  void openInBackground(const BrowserAutomation::Browser& browser,
                        std::function<void()> opened) override;

  static constexpr int startTimeoutMs = 30000;

 private:
  struct ProgramEnd;
  // How the started program fares; null when none could be started.
  std::shared_ptr<const ProgramEnd> launch(const BrowserAutomation::Browser& browser);

  platform::Workspace& workspace_;
  platform::x11::DesktopEntries& entries_;
  // Parent of the timers of browsers still starting: they end with the probe.
  QObject waits_;
};

}  // namespace textorra::app
