#include "app/context/BrowserProbe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

struct DesktopBrowserProbe::ProgramEnd {
  bool failed = false;  // ended with an exit code other than 0, or by a signal
};

namespace {

// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
// (The C library's own wrapper is not declared for C++ everywhere.)
int openPidfd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// A program started for a browser is this process's child, so this process must reap it,
// whenever it ends: often long after the browser has come up, or when the probe is gone.
class ProgramReaper final : public QObject {
 public:
  ProgramReaper(pid_t pid, std::function<void(bool failed)> ended, QObject* parent)
      : QObject(parent), pid_(pid), ended_(std::move(ended)), pidfd_(openPidfd(pid)) {
    if (pidfd_ >= 0) {
      notifier_ = std::make_unique<QSocketNotifier>(pidfd_, QSocketNotifier::Read);
      connect(notifier_.get(), &QSocketNotifier::activated, this, &ProgramReaper::reap);
    } else {
      // Without a descriptor for the process (an old kernel) it is asked now and then.
      auto* poll = new QTimer(this);
      connect(poll, &QTimer::timeout, this, &ProgramReaper::reap);
      poll->start(kReapIntervalMs);
    }
  }
  ~ProgramReaper() override {
    notifier_.reset();
    if (pidfd_ >= 0) {
      ::close(pidfd_);
    }
  }
  ProgramReaper(const ProgramReaper&) = delete;
  ProgramReaper& operator=(const ProgramReaper&) = delete;

 private:
  static constexpr int kReapIntervalMs = 1000;

  void reap() {
    int status = 0;
    const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
    if (reaped == 0 || (reaped < 0 && errno == EINTR)) {
      return;
    }
    if (notifier_ != nullptr) {
      notifier_->setEnabled(false);
    }
    // Reaped by somebody else, the way it ended is unknown: no verdict on it.
    ended_(reaped == pid_ && !(WIFEXITED(status) && WEXITSTATUS(status) == 0));
    deleteLater();
  }

  pid_t pid_;
  std::function<void(bool)> ended_;
  int pidfd_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

void rememberPid(GDesktopAppInfo* /*info*/, GPid pid, gpointer data) {
  *static_cast<pid_t*>(data) = pid;
}

}  // namespace

std::shared_ptr<const DesktopBrowserProbe::ProgramEnd> DesktopBrowserProbe::launch(
    const BrowserAutomation::Browser& browser) {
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
    pid_t pid = 0;
    // Not reaped by GLib, whose loop does not run on this thread: the program's end tells
    // whether the browser failed to start.
    if (g_desktop_app_info_launch_uris_as_manager(
            info.get(), nullptr, context.get(),
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
            nullptr, &rememberPid, &pid, error.out()) == FALSE) {
      continue;
    }
    auto end = std::make_shared<ProgramEnd>();
    // A browser started over D-Bus is no child of ours: its end is never seen.
    if (pid > 0) {
      new ProgramReaper(
          pid, [end](bool failed) { end->failed = failed; }, &waits_);
    }
    return end;
  }
  return nullptr;
}

void DesktopBrowserProbe::openInBackground(const BrowserAutomation::Browser& browser,
                                           std::function<void()> opened) {
  // Where the browser's window takes the keyboard after all, it goes back to the window
  // that asked.
  const QPointer<QWindow> asking = QGuiApplication::focusWindow();
  const std::shared_ptr<const ProgramEnd> end = launch(browser);
  if (end == nullptr) {
    opened();
    return;
  }
  auto* poll = new QTimer(&waits_);
  poll->setInterval(kPollIntervalMs);
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  QObject::connect(poll, &QTimer::timeout, poll,
                   [this, poll, started, end, asking, browser, opened = std::move(opened)] {
                     if (status(browser).kind() != AutomationStatus::Kind::granted &&
                         !end->failed && !started->hasExpired(startTimeoutMs)) {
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
