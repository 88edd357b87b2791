/*
 * Runs Thunderbird on a throwaway profile and home folder and ends it together with its helpers.
 * The constructor writes the preferences first, then builds arguments and environment and spawns
 * the process as the leader of a new process group. From then on `pid_` names both the process and
 * its group, which is what `stop` relies on when it signals the negated number.
 */
#include "tests/e2e/mail/ComposeWindow.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace textorra::e2e {

namespace {

constexpr const char* kThunderbird = "/usr/bin/thunderbird";

// One account whose server is never asked (no check at start, a closed port), Local
// Folders, a signature; no first-run pages, updates, reports or network probes; the German
// interface where its language pack is there (an extension of the system's, which must
// not be disabled).
constexpr const char* kPreferences = R"(
user_pref("mail.accountmanager.accounts", "account1,account2");
user_pref("mail.accountmanager.defaultaccount", "account1");
user_pref("mail.accountmanager.localfoldersserver", "server2");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.identity.id1.fullName", "Erika Muster");
user_pref("mail.identity.id1.useremail", "erika.muster@example.invalid");
user_pref("mail.identity.id1.valid", true);
user_pref("mail.identity.id1.compose_html", true);
user_pref("mail.identity.id1.htmlSigText", "Erika Muster\nBuchhaltung");
user_pref("mail.server.server1.type", "pop3");
user_pref("mail.server.server1.hostname", "127.0.0.1");
user_pref("mail.server.server1.port", 9);
user_pref("mail.server.server1.userName", "erika");
user_pref("mail.server.server1.name", "erika.muster@example.invalid");
user_pref("mail.server.server1.login_at_startup", false);
user_pref("mail.server.server1.check_new_mail", false);
user_pref("mail.server.server2.type", "none");
user_pref("mail.server.server2.hostname", "Local Folders");
user_pref("mail.server.server2.userName", "nobody");
user_pref("mail.server.server2.name", "Lokale Ordner");
user_pref("mail.shell.checkDefaultClient", false);
user_pref("mail.provider.enabled", false);
user_pref("mailnews.start_page.enabled", false);
user_pref("mail.rights.version", 1);
user_pref("mail.spotlight.firstRunDone", true);
user_pref("mail.spellcheck.inline", false);
user_pref("mail.compose.attachment_reminder", false);
user_pref("app.update.enabled", false);
user_pref("app.update.auto", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("accessibility.force_disabled", -1);
user_pref("extensions.autoDisableScopes", 0);
user_pref("intl.locale.requested", "de");
)";

// Polls every 50 ms without blocking, so a bound of 10 s allows roughly 200 looks. True means the
// process has ended and its exit status is collected, so it leaves no zombie; false means the
// bound passed first.
bool reaped(pid_t pid, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (waitpid(pid, nullptr, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace

ComposeWindow::ComposeWindow() {
  const std::filesystem::path profile = folder_ / "profile";
  const std::filesystem::path home = folder_ / "home";
  std::filesystem::create_directories(profile);
  std::filesystem::create_directories(home);
  // The stream is a temporary that closes at the end of this statement, so the preferences are on
  // disk before Thunderbird starts.
  std::ofstream(profile / "user.js") << kPreferences;

  std::vector<std::string> arguments{kThunderbird, "--profile", profile.string(), "-compose",
                                     "body='Guten Tag Frau Muster'"};
  // The pointers lead into the strings of `arguments`, so they are taken only once that vector is
  // complete: adding to it later could move the strings and leave them dangling. The same holds
  // for `envp` and `environment`.
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  // A home of its own keeps the user's Thunderbird out of it; accessibility is asked for as
  // the desktop asks for it.
  std::vector<std::string> environment{"GNOME_ACCESSIBILITY=1", "HOME=" + home.string()};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The inherited HOME is dropped because the list already has one, and with two entries it
    // would be open which one counts. The "=" in the prefix keeps variables whose names merely
    // begin with HOME.
    if (!std::string_view(*entry).starts_with("HOME=")) {
      environment.emplace_back(*entry);
    }
  }
  std::vector<char*> envp;
  for (auto& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  // A process group of its own, so that its helper processes end with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child's own pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned =
      posix_spawn(&pid_, kThunderbird, nullptr, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself. The destructor does not run after a throw from
  // here, but the folder, already constructed, is still cleaned up as a member.
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("compose window: cannot start " + std::string(kThunderbird));
  }
}

ComposeWindow::~ComposeWindow() {
  stop();
}

void ComposeWindow::stop() {
  // Without this check a `pid_` of -1 would turn into kill(1, ...), a signal to the init process,
  // and 0 would signal the test's own group.
  if (pid_ <= 0) {
    return;
  }
  kill(-pid_, SIGTERM);
  // Thunderbird gets 10 seconds to shut down by itself. After SIGKILL, which a process cannot
  // catch or ignore, the wait may block, since the end is certain.
  if (!reaped(pid_, std::chrono::seconds(10))) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Helpers that outlived it.
  kill(-pid_, SIGKILL);
  // Makes a further call return at once instead of signalling a number the system may have given
  // to another process.
  pid_ = -1;
}

}  // namespace textorra::e2e
