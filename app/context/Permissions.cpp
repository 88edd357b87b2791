#include "app/context/Permissions.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace textorra::app {

namespace {

// $0 is the executable, $1 the process to outlive; neither is ever part of the script.
constexpr const char* kRelaunchScript =
    "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\"";

}  // namespace

Permissions::Permissions(platform::Accessibility& accessibility, BrowserProbe& browsers)
    : accessibility_(accessibility),
      browsers_(browsers),
      accessibilityGranted_(accessibility.isProcessTrusted()),
      accessibilityGrantedAtLaunch_(accessibility.isProcessTrusted()) {}

void Permissions::refreshAccessibility() {
  accessibilityGranted_.set(accessibility_.isProcessTrusted());
}

void Permissions::requestAccessibility() {
  accessibilityGranted_.set(accessibility_.requestTrust());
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

void Permissions::requestBrowserAccess(const BrowserAutomation::Browser&) {
  refreshBrowsers();
}

bool Permissions::relaunch(const std::filesystem::path& executable, pid_t process,
                           const std::function<void()>& terminate) {
  const bool started = QProcess::startDetached(
      QStringLiteral("/bin/sh"),
      QStringList{QStringLiteral("-c"), QString::fromUtf8(kRelaunchScript),
                  QString::fromStdString(executable.string()), QString::number(process)});
  terminate();
  return started;
}

}  // namespace textorra::app
