/*
 * Serves one page from a thread of this process and shows it in a separate Firefox with a
 * throwaway profile. The constructor works in order of need: the port goes into the address
 * Firefox is given, and the profile must be filled before Firefox reads it. The destructor goes
 * the other way, ending the browser first, then the server, then the folder.
 */
#include "tests/e2e/accessibility/FirefoxFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/fixtures/gtk/FormFixture.h"

extern char** environ;

namespace textorra::e2e {

namespace {

// A fresh profile that starts straight into the page: no first-run pages, no questions,
// no updates or reports.
constexpr const char* kPreferences = R"(user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("trailhead.firstrun.didSeeAboutWelcome", true);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.enabled", false);
user_pref("app.update.auto", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("extensions.autoDisableScopes", 15);
user_pref("browser.region.update.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
)";

// How long Firefox may take to end after SIGTERM before it is killed.
constexpr auto kEndBound = std::chrono::seconds(10);

}  // namespace

FirefoxFixture::FirefoxFixture(std::string html) : server_(std::make_unique<httplib::Server>()) {
  server_->Get("/form.html",
               [html = std::move(html)](const httplib::Request&, httplib::Response& response) {
                 response.set_content(html, "text/html; charset=utf-8");
               });
  // Any free port will do, and binding before the thread starts makes its number known for the
  // address below.
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    throw std::runtime_error("firefox fixture: no loopback port for the page");
  }
  serving_ = std::thread([this] { server_->listen_after_bind(); });

  std::string pattern =
      (std::filesystem::temp_directory_path() / "textorra-firefox.XXXXXX").string();
  // Replaces the six X in place with a unique ending, so the string must be writable and holds the
  // real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("firefox fixture: cannot create a profile folder");
  }
  profile_ = pattern;
  std::ofstream(profile_ + "/user.js") << kPreferences;

  // The first two options keep Firefox from handing the page to an instance already running, which
  // would leave the fixture with the pid of a process that soon exits.
  std::vector<std::string> arguments{
      "firefox-esr", "--no-remote", "--new-instance",
      "--profile",   profile_,      "http://127.0.0.1:" + std::to_string(port) + "/form.html"};
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    throw std::runtime_error("firefox fixture: cannot start firefox-esr (scripts/install-deps)");
  }
}

FirefoxFixture::~FirefoxFixture() {
  // The check matters because kill with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const bool ended = eventually(
        [this] {
          int status = 0;
          return waitpid(pid_, &status, WNOHANG) == pid_;
        },
        kEndBound);
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Makes the listening call in the thread return; without it the join would wait forever.
  server_->stop();
  if (serving_.joinable()) {
    serving_.join();
  }
  if (!profile_.empty()) {
    // With an error code the removal does not throw on file system errors, which would end the
    // program from within a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
}

}  // namespace textorra::e2e
