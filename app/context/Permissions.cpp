#include "app/context/Permissions.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace textorra::app {

namespace {

// $0 is the executable, $1 the process to outlive; neither is ever part of the script.
constexpr const char* kRelaunchScript =
    "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\"";

constexpr int kWatchIntervalMs = 1000;

}  // namespace

// The one timer of every watcher of the browsers.
class BrowserWatch {
 public:
  explicit BrowserWatch(const std::function<void()>& refresh) {
    timer.setInterval(kWatchIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, refresh);
  }

  QTimer timer;
  int watchers = 0;
};

Permissions::Permissions(platform::Accessibility& accessibility, BrowserProbe& browsers)
    : accessibility_(accessibility),
      browsers_(browsers),
      accessibilityGranted_(accessibility.isProcessTrusted()),
      accessibilityGrantedAtLaunch_(accessibility.isProcessTrusted()),
      watch_(std::make_shared<BrowserWatch>([this] { refreshBrowsers(); })) {}

Permissions::~Permissions() = default;

void Permissions::refreshAccessibility() {
  accessibilityGranted_.set(accessibility_.isProcessTrusted());
}

void Permissions::requestAccessibility() {
  accessibilityGranted_.set(accessibility_.requestTrust());
}

void Permissions::setAccessibilitySettingsOpener(std::function<void()> open) {
  openAccessibilitySettings_ = std::move(open);
}

void Permissions::requestAccessibilityInSettings() {
  requestAccessibility();
  if (openAccessibilitySettings_) {
    openAccessibilitySettings_();
  }
}

bool Permissions::browserNeedsPermission() const {
  const auto& statuses = browserStatus_.get();
  return std::any_of(statuses.begin(), statuses.end(), [](const auto& entry) {
    return entry.second.kind() == AutomationStatus::Kind::notDetermined;
  });
}

void Permissions::refreshBrowsers() {
  BrowserStatus statuses;
  for (const auto& browser : BrowserAutomation::supported()) {
    if (browsers_.isInstalled(browser)) {
      statuses.emplace(browser.bundleID, browsers_.status(browser));
    }
  }
  browserStatus_.set(std::move(statuses));
}

void Permissions::requestBrowserAccess(const BrowserAutomation::Browser& browser,
                                       std::function<void(BrowserRequest)> finished) {
  if (!browsers_.isInstalled(browser) ||
      browsers_.status(browser).kind() != AutomationStatus::Kind::notRunning) {
    refreshBrowsers();
    if (finished) {
      finished(BrowserRequest::done);
    }
    return;
  }
  // The browser may still be starting when this object goes: then only the caller is told,
  // with no verdict on the start.
  std::weak_ptr<BrowserWatch> alive = watch_;
  browsers_.openInBackground(browser, [this, alive, browser, finished = std::move(finished)] {
    BrowserRequest outcome = BrowserRequest::done;
    if (alive.lock() != nullptr) {
      refreshBrowsers();
      const auto found = browserStatus_->find(browser.bundleID);
      if (found == browserStatus_->end() ||
          found->second.kind() == AutomationStatus::Kind::notRunning) {
        outcome = BrowserRequest::notStarted;
      }
    }
    if (finished) {
      finished(outcome);
    }
  });
}

Connection Permissions::watchBrowsers() {
  if (watch_->watchers++ == 0) {
    watch_->timer.start();
  }
  std::weak_ptr<BrowserWatch> watch = watch_;
  return Connection([watch] {
    if (auto alive = watch.lock(); alive != nullptr && --alive->watchers == 0) {
      alive->timer.stop();
    }
  });
}

bool Permissions::relaunch(const std::filesystem::path& executable, pid_t process,
                           const std::function<void()>& terminate) {
  // The shell runs it only once this process is gone: too late to tell anybody then.
  std::error_code error;
  if (!std::filesystem::is_regular_file(executable, error) ||
      ::access(executable.c_str(), X_OK) != 0) {
    return false;
  }
  if (!QProcess::startDetached(
          QStringLiteral("/bin/sh"),
          QStringList{QStringLiteral("-c"), QString::fromUtf8(kRelaunchScript),
                      QString::fromStdString(executable.string()), QString::number(process)})) {
    return false;
  }
  terminate();
  return true;
}

}  // namespace textorra::app
