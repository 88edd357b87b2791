#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "app/context/BrowserProbe.h"
#include "app/context/Permissions.h"
#include "app/controller/PickerPermissions.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace textorra::app {
namespace {

using Kind = AutomationStatus::Kind;
using platform::RunningApplication;

// Any answer, for tests of whatever shows the permissions.
class AnswerProbe final : public BrowserProbe {
 public:
  std::map<std::string, AutomationStatus> installed;
  bool isInstalled(const BrowserAutomation::Browser& browser) override {
    return installed.contains(browser.bundleID);
  }
  AutomationStatus status(const BrowserAutomation::Browser& browser) override {
    return installed.at(browser.bundleID);
  }
};

class InstalledEntries final : public platform::x11::DesktopEntries {
 public:
  std::set<std::string, std::less<>> ids;
  std::optional<platform::x11::DesktopEntry> byId(std::string_view id) override {
    if (ids.contains(id)) {
      return platform::x11::DesktopEntry{std::string(id), std::nullopt};
    }
    return std::nullopt;
  }
  std::optional<platform::x11::DesktopEntry> byStartupWindowClass(std::string_view) override {
    return std::nullopt;
  }
};

TEST(Permissions, TrustGivenAfterLaunchCountsNowButNotAsAtLaunch) {
  platform::FakeAccessibility ax;
  ax.setTrusted(false);
  AnswerProbe browsers;
  Permissions permissions(ax, browsers);
  int notified = 0;
  auto connection = permissions.accessibilityGrantedChanged().connect([&](bool) { ++notified; });

  permissions.refreshAccessibility();
  EXPECT_EQ(notified, 0);
  ax.grantOnRequest(true);
  permissions.requestAccessibility();
  EXPECT_EQ(ax.trustRequests(), 1);
  EXPECT_TRUE(permissions.accessibilityGranted());
  EXPECT_FALSE(permissions.accessibilityGrantedAtLaunch());
  permissions.refreshAccessibility();
  EXPECT_EQ(notified, 1);

  ax.setTrusted(false);
  permissions.refreshAccessibility();
  EXPECT_FALSE(permissions.accessibilityGranted());
  EXPECT_EQ(notified, 2);
}

TEST(Permissions, ThePickersAskSwitchesAccessibilityOnThenOpensTheDesktopsSettings) {
  platform::FakeAccessibility ax;
  ax.setTrusted(false);
  ax.grantOnRequest(true);
  AnswerProbe browsers;
  Permissions permissions(ax, browsers);
  std::vector<std::string> steps;
  permissions.setAccessibilitySettingsOpener([&] {
    steps.push_back(ax.trustRequests() == 1 ? "settings after the request" : "settings first");
  });
  PickerPermissions picker(permissions);

  picker.requestAccessibility();

  EXPECT_EQ(steps, std::vector<std::string>{"settings after the request"});
  EXPECT_TRUE(picker.accessibilityGranted());
}

TEST(Permissions, BrowsersThatAreInstalledWithTheirStatus) {
  platform::FakeAccessibility ax;
  AnswerProbe browsers;
  browsers.installed = {{"firefox", AutomationStatus::granted()},
                        {"chromium", AutomationStatus::notRunning()}};
  Permissions permissions(ax, browsers);
  EXPECT_TRUE(permissions.accessibilityGrantedAtLaunch());
  EXPECT_TRUE(permissions.browserStatus().empty());
  int notified = 0;
  auto connection = permissions.browserStatusChanged().connect([&](const auto&) { ++notified; });

  permissions.refreshBrowsers();
  permissions.refreshBrowsers();
  EXPECT_EQ(permissions.browserStatus(), browsers.installed);
  EXPECT_EQ(notified, 1);

  permissions.requestBrowserAccess(BrowserAutomation::supported()[0], {});
  EXPECT_EQ(notified, 1);
  browsers.installed.erase("chromium");
  permissions.requestBrowserAccess(BrowserAutomation::supported()[2], {});
  EXPECT_EQ(permissions.browserStatus(), browsers.installed);
  EXPECT_EQ(notified, 2);
}

TEST(Permissions, OnlyAnUndecidedBrowserNeedsPermission) {
  for (const auto& [status, needs] :
       std::vector<std::pair<AutomationStatus, bool>>{{AutomationStatus::notDetermined(), true},
                                                      {AutomationStatus::granted(), false},
                                                      {AutomationStatus::denied(), false},
                                                      {AutomationStatus::notRunning(), false},
                                                      {AutomationStatus::unknown(-1), false}}) {
    SCOPED_TRACE(status.userMessage());
    platform::FakeAccessibility ax;
    AnswerProbe browsers;
    browsers.installed = {{"firefox", AutomationStatus::granted()}, {"google-chrome", status}};
    Permissions permissions(ax, browsers);
    permissions.refreshBrowsers();
    EXPECT_EQ(permissions.browserNeedsPermission(), needs);
  }
}

TEST(DesktopBrowserProbe, InstalledByDesktopEntryOrByRunningAndGrantedWhileRunning) {
  platform::FakeWorkspace workspace;
  InstalledEntries entries;
  entries.ids = {"firefox-esr", "chromium"};
  workspace.setRunning(
      {{10, "firefox-esr", "Firefox ESR", 1}, {11, "org.gnome.gedit", "Gedit", 2}});
  DesktopBrowserProbe probe(workspace, entries);
  platform::FakeAccessibility ax;
  Permissions permissions(ax, probe);

  permissions.refreshBrowsers();

  EXPECT_EQ(permissions.browserStatus(),
            (Permissions::BrowserStatus{{"firefox", AutomationStatus::granted()},
                                        {"chromium", AutomationStatus::notRunning()}}));
  // A browser started from an unpacked download has no desktop entry.
  workspace.setRunning({{12, "google-chrome", "Google Chrome", 3}});
  permissions.refreshBrowsers();
  EXPECT_EQ(permissions.browserStatus(),
            (Permissions::BrowserStatus{{"firefox", AutomationStatus::notRunning()},
                                        {"google-chrome", AutomationStatus::granted()},
                                        {"chromium", AutomationStatus::notRunning()}}));
  // Never "unbekannt (-1)" in the settings: no permission query exists here to fail.
  EXPECT_EQ(BrowserAutomation::status(workspace, "").kind(), Kind::notRunning);
  EXPECT_EQ(BrowserAutomation::status(workspace, "com.google.Chrome").kind(), Kind::granted);
}

TEST(BrowserAutomation, FirefoxChromeAndChromiumInThisOrder) {
  std::vector<std::string> names;
  for (const auto& browser : BrowserAutomation::supported()) {
    names.push_back(browser.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Firefox", "Google Chrome", "Chromium"}));
  EXPECT_EQ(BrowserAutomation::browserFor("org.mozilla.firefox")->name, "Firefox");
  EXPECT_EQ(BrowserAutomation::browserFor("org.gnome.Epiphany"), nullptr);
}

pid_t spawn(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

bool appearsWithin(const std::filesystem::path& path, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The stand-in for the application notes that it was started. Its path holds what a shell
// would run if the path were pasted into the script.
TEST(Permissions, RelaunchStartsTheNewProcessOnlyAfterTheOldOneHasExited) {
  textorra::testing::TempFolder folder;
  const auto started = folder.path() / "started";
  const auto injected = folder.path() / "injected";
  const auto standIn = folder.path() / "Text orra\"; touch injected; \"$(touch injected)";
  {
    std::ofstream script(standIn);
    script << "#!/bin/sh\ntouch '" << started.string() << "'\n";
  }
  std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
  const pid_t old = spawn({"/bin/sleep", "30"});
  bool terminated = false;

  ASSERT_TRUE(Permissions::relaunch(standIn, old, [&] { terminated = true; }));

  EXPECT_TRUE(terminated);
  EXPECT_FALSE(appearsWithin(started, std::chrono::milliseconds(700)))
      << "started while the old process still ran";
  kill(old, SIGTERM);
  waitpid(old, nullptr, 0);
  EXPECT_TRUE(appearsWithin(started, std::chrono::seconds(10)));
  EXPECT_FALSE(std::filesystem::exists(injected));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "injected"));
}

// Nothing would run once this process is gone: it keeps running, and the caller says so.
TEST(Permissions, ARelaunchThatCannotStartTheProgramDoesNotTerminate) {
  textorra::testing::TempFolder folder;
  const auto notExecutable = folder.path() / "textorra";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  std::filesystem::permissions(
      notExecutable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  for (const auto& executable : {folder.path() / "gone", notExecutable, folder.path()}) {
    bool terminated = false;
    EXPECT_FALSE(Permissions::relaunch(executable, getpid(), [&] { terminated = true; }))
        << executable;
    EXPECT_FALSE(terminated) << executable;
  }
}

}  // namespace
}  // namespace textorra::app
