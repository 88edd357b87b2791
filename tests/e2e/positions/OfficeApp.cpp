/*
 * Spawns a program as leader of a new process group and ends the whole group on destruction, with
 * SIGTERM first and SIGKILL if members remain after kEndMs. The group id is the state that links
 * both halves: a failed spawn leaves it at -1, and the destructor then does nothing.
 */
#include "tests/e2e/positions/OfficeApp.h"

#include <QDir>
#include <QTest>
#include <cerrno>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace textorra::e2e {

namespace {

constexpr int kEndMs = 10000;

}  // namespace

DesktopApp::DesktopApp(const std::string& program, const QStringList& arguments) {
  std::vector<std::string> words{program};
  for (const QString& argument : arguments) {
    words.push_back(argument.toStdString());
  }
  std::vector<char*> argv;
  // Points into `words`, so it runs only once that vector is full; growing it could move the
  // strings.
  for (auto& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own: the application's children end with it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ) == 0) {
    group_ = pid;
  }
  posix_spawnattr_destroy(&attributes);
}

DesktopApp::~DesktopApp() {
  if (group_ <= 0) {
    return;
  }
  kill(-group_, SIGTERM);
  const bool ended = QTest::qWaitFor(
      [&] {
        // Reaped before asking, since a zombie child still counts as a group member and signal 0
        // would keep succeeding.
        waitpid(-group_, nullptr, WNOHANG);
        return kill(-group_, 0) != 0 && errno == ESRCH;
      },
      kEndMs);
  if (!ended) {
    kill(-group_, SIGKILL);
  }
  while (waitpid(-group_, nullptr, WNOHANG) > 0) {
  }
}

// Without a valid profile folder nothing is spawned and started() stays false.
OfficeApp::OfficeApp(const std::string& module) {
  if (profile_.isValid()) {
    app_.emplace("soffice",
                 QStringList{"-env:UserInstallation=file://" + profile_.path(), "--norestore",
                             "--nologo", "--nofirststartwizard", QString::fromStdString(module)});
  }
}

}  // namespace textorra::e2e
