/*
 * Serves one form page from a loopback HTTP server on its own thread and starts Firefox on it with
 * a temporary profile. The constructor binds the port before it starts the thread and the browser,
 * since the address handed to Firefox contains that port. stop() undoes both, browser first and
 * server second, and serves the destructor as well as a failed start.
 */
#include "tests/e2e/context/FirefoxPage.h"

#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace textorra::e2e {

namespace {

constexpr const char* kFirefox = "/usr/bin/firefox-esr";

constexpr const char* kPage = R"(<!DOCTYPE html>
<html lang="de">
<head><meta charset="utf-8"><title>Bestellung</title></head>
<body>
<h1>Lieferadresse</h1>
<form>
<p><label for="name">Vollständiger Name</label> <input id="name" autofocus></p>
<p><label for="plz">Postleitzahl</label> <input id="plz" placeholder="12345"></p>
<p><input id="mail" aria-label="E-Mail-Adresse" placeholder="name@example.de"></p>
</form>
</body>
</html>
)";

// A quiet first start: no welcome pages, no default-browser question, no updates or
// reports, and no session to restore.
constexpr const char* kPreferences = R"(
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.auto", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("accessibility.force_disabled", -1);
)";

}  // namespace

FirefoxPage::FirefoxPage() : server_(std::make_unique<httplib::Server>()) {
  server_->Get("/bestellung.html", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(kPage, "text/html; charset=utf-8");
  });
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    throw std::runtime_error("Firefox page: no loopback port for the server");
  }
  // The socket is already bound here, so the thread has just the accept loop to run. It captures
  // the raw server pointer, so it must be joined before server_ is destroyed.
  serving_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
  url_ = "http://127.0.0.1:" + std::to_string(port) + "/bestellung.html";

  // Firefox reads user.js at startup, so the file has to be complete before the process is
  // spawned; the temporary stream closes it at the end of this statement.
  std::ofstream(profile_ / "user.js") << kPreferences;
  std::vector<std::string> arguments{
      kFirefox, "--no-remote", "--new-instance", "--profile", profile_.path().string(), url_};
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, which must not change or grow until the
  // spawn has returned. The same holds for `environment` below.
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  // Firefox exposes its accessibility tree when it is told that the desktop asks for it.
  std::vector<std::string> environment{"GNOME_ACCESSIBILITY=1"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
  }
  std::vector<char*> envp;
  for (auto& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  if (posix_spawn(&pid_, kFirefox, nullptr, nullptr, argv.data(), envp.data()) != 0) {
    // A constructor that throws gets no destructor call, so the server thread is ended by hand;
    // destroying a joinable std::thread would terminate the program. The reset to -1 keeps stop()
    // from signalling a process that was never started.
    pid_ = -1;
    stop();
    throw std::runtime_error("Firefox page: cannot start " + std::string(kFirefox));
  }
}

FirefoxPage::~FirefoxPage() {
  stop();
}

void FirefoxPage::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Gives Firefox up to 100 × 50 ms, about 5 s, to end by itself. WNOHANG makes waitpid return
    // at once, and a match also reaps the child.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
      // SIGKILL cannot be ignored, so the wait that follows may block without a limit.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  if (serving_.joinable()) {
    server_->stop();
    serving_.join();
  }
}

}  // namespace textorra::e2e
