#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

// Any answer, for tests of whatever shows the permissions. A browser it is asked to start
// answers `statusOnceOpened` from then on.
class AnswerProbe final : public BrowserProbe {
 public:
  std::map<std::string, AutomationStatus> installed;
  bool isInstalled(const BrowserAutomation::Browser& browser) override {
    return installed.contains(browser.bundleID);
  }
  AutomationStatus status(const BrowserAutomation::Browser& browser) override {
    return installed.at(browser.bundleID);
  }
  void openInBackground(const BrowserAutomation::Browser& browser,
                        std::function<void()> opened) override {
    ++opens;
    installed.insert_or_assign(browser.bundleID, statusOnceOpened);
    opened();
  }

  AutomationStatus statusOnceOpened = AutomationStatus::granted();
  int opens = 0;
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

TEST(Permissions, ARequestSaysWhenTheBrowserItHadToStartDoesNotRun) {
  using Request = Permissions::BrowserRequest;
  struct Case {
    const char* name;
    std::optional<AutomationStatus> before;  // none: not installed
    AutomationStatus onceOpened;
    int opens;
    Request outcome;
  };
  const Case cases[] = {
      {"starts", AutomationStatus::notRunning(), AutomationStatus::granted(), 1, Request::done},
      {"does not start", AutomationStatus::notRunning(), AutomationStatus::notRunning(), 1,
       Request::notStarted},
      {"runs already", AutomationStatus::granted(), AutomationStatus::notRunning(), 0,
       Request::done},
      {"not installed", std::nullopt, AutomationStatus::notRunning(), 0, Request::done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FakeAccessibility ax;
    AnswerProbe browsers;
    const auto& chromium = BrowserAutomation::supported()[2];
    if (c.before) {
      browsers.installed.emplace(chromium.bundleID, *c.before);
    }
    browsers.statusOnceOpened = c.onceOpened;
    Permissions permissions(ax, browsers);
    std::vector<Request> outcomes;
    permissions.requestBrowserAccess(chromium,
                                     [&](Request outcome) { outcomes.push_back(outcome); });
    EXPECT_EQ(browsers.opens, c.opens);
    EXPECT_EQ(outcomes, std::vector<Request>{c.outcome});
    EXPECT_EQ(permissions.browserStatus(), browsers.installed);
  }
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

std::vector<std::string> argumentsOf(const std::filesystem::path& process) {
  std::ifstream file(process / "cmdline");
  std::vector<std::string> arguments;
  for (std::string argument; std::getline(file, argument, '\0');) {
    arguments.push_back(argument);
  }
  return arguments;
}

// The pid of `process`'s parent and its command's name, from /proc/<pid>/stat.
std::pair<pid_t, std::string> parentAndName(const std::filesystem::path& process) {
  std::ifstream file(process / "stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto open = stat.find('(');
  const auto close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) {
    return {-1, {}};
  }
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  pid_t parent = -1;
  rest >> state >> parent;
  return {parent, stat.substr(open + 1, close - open - 1)};
}

// The relaunching shell waits for the old process by polling, with a `sleep` in between:
// the `sleep` processes it started so far.
std::set<pid_t> pollsOfTheRelaunch(const std::filesystem::path& program) {
  std::optional<pid_t> shell;
  std::map<pid_t, pid_t> parentOfSleep;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const pid_t pid = std::stoi(name);
    const auto arguments = argumentsOf(entry.path());
    if (arguments.size() >= 4 && arguments[0] == "/bin/sh" && arguments[3] == program.string()) {
      shell = pid;
    }
    if (const auto [parent, command] = parentAndName(entry.path()); command == "sleep") {
      parentOfSleep.emplace(pid, parent);
    }
  }
  std::set<pid_t> polls;
  for (const auto& [pid, parent] : parentOfSleep) {
    if (shell == parent) {
      polls.insert(pid);
    }
  }
  return polls;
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
  // Two polls seen: the shell found the old process running twice and did not start.
  std::set<pid_t> polls;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (polls.size() < 2 && std::chrono::steady_clock::now() < until) {
    polls.merge(pollsOfTheRelaunch(standIn));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(polls.size(), 2U) << "the relaunch does not wait for the old process";
  EXPECT_FALSE(std::filesystem::exists(started)) << "started while the old process still ran";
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
