#include "app/context/BrowserProbe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/glib/GLibPtr.h"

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

namespace {

constexpr int kPollIntervalMs = 200;
constexpr int kRefocusDelayMs = 500;
// A startup id whose user time lies before anything the user did: window managers that
// prevent focus stealing keep the keyboard in the window that asked. (Time 0 would mean
// "no time" to the browser's toolkit, which then sets none.)
constexpr const char* kUnfocusedStartupId = "textorra-browser_TIME1";

}  // namespace

bool DesktopBrowserProbe::launch(const BrowserAutomation::Browser& browser) {
  for (const auto& id : browser.applicationIDs) {
    if (!entries_.byId(id)) {
      continue;
    }
    const std::string file = id + ".desktop";
    const platform::glib::ObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new(file.c_str()));
    if (info == nullptr) {
      continue;
    }
    const platform::glib::ObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    g_app_launch_context_setenv(context.get(), "DESKTOP_STARTUP_ID", kUnfocusedStartupId);
    platform::glib::ErrorOut error;
    if (g_app_info_launch(G_APP_INFO(info.get()), nullptr, context.get(), error.out()) != FALSE) {
      return true;
    }
  }
  return false;
}

void DesktopBrowserProbe::openInBackground(const BrowserAutomation::Browser& browser,
                                           std::function<void()> opened) {
  // Where the browser's window takes the keyboard after all, it goes back to the window
  // that asked.
  const QPointer<QWindow> asking = QGuiApplication::focusWindow();
  if (!launch(browser)) {
    opened();
    return;
  }
  auto* poll = new QTimer(&waits_);
  poll->setInterval(kPollIntervalMs);
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, poll,
                   [this, poll, started, asking, browser, opened = std::move(opened)] {
                     if (status(browser).kind() != AutomationStatus::Kind::granted &&
                         !started->hasExpired(startTimeoutMs)) {
                       return;
                     }
                     poll->stop();
                     poll->deleteLater();
                     // The window manager hands the keyboard to the browser's window a
                     // moment after it maps.
                     if (asking != nullptr) {
                       QTimer::singleShot(kRefocusDelayMs, asking, [asking] {
                         if (asking != nullptr && !asking->isActive()) {
                           asking->requestActivate();
                         }
                       });
                     }
                     opened();
                   });
  poll->start();
}

}  // namespace textorra::app
