/*
 * Runs the program as a child process whose home, XDG and runtime folders all lie below one
 * temporary folder. The constructor lays out that tree and the environment, and both the first
 * instance and any later start get this same environment, so they meet at the same socket.
 * Snippets and settings are written into the folders before start(), which returns true only once
 * the socket file exists. The end is judged by exit status and code, and the destructor kills a
 * child that is still running.
 */
#include "tests/e2e/support/ProgramUnderTest.h"

#include <QTest>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <sys/resource.h>
#include <sys/stat.h>

#include "app/AppIdentity.h"
#include "core/files/Files.h"
#include "platform/system/linux/JsonDefaultsStore.h"

namespace textorra::e2e {

namespace fs = std::filesystem;

namespace {

constexpr int kStartTimeoutMs = 15000;

}  // namespace

ProgramUnderTest::ProgramUnderTest(std::string program) : program_(std::move(program)) {
  if (!home_.isValid()) {
    throw std::runtime_error("no temporary folder for the program");
  }
  const fs::path root = home_.path().toStdString();
  dataHome_ = root / "data";
  configHome_ = root / "config";
  runtime_ = root / "run";
  // The mode of a newly created folder depends on the umask, so it is narrowed to the owner
  // afterwards, as the XDG rules ask of a runtime folder.
  fs::create_directories(runtime_);
  ::chmod(runtime_.c_str(), 0700);
  environment_ = QProcessEnvironment::systemEnvironment();
  environment_.insert("HOME", QString::fromStdString(root.string()));
  environment_.insert("XDG_DATA_HOME", QString::fromStdString(dataHome_.string()));
  environment_.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome_.string()));
  // Edits that cannot be saved at quit go to the state folder: keep it inside the root too.
  environment_.insert("XDG_STATE_HOME", QString::fromStdString((root / "state").string()));
  environment_.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.string()));
  environment_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  // Reads the child's environment, not this process's own, so the two folders resolve below the
  // temporary root. A variable that is not set gives nullopt, which stays distinct from one set to
  // an empty text.
  const auto lookup = [this](std::string_view name) -> std::optional<std::string> {
    const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (!environment_.contains(key)) {
      return std::nullopt;
    }
    return environment_.value(key).toStdString();
  };
  dataFolder_ = files::applicationDataFolder(lookup);
  configFolder_ = files::applicationConfigFolder(lookup);
  fs::create_directories(dataFolder_);
  fs::create_directories(configFolder_);
}

ProgramUnderTest::~ProgramUnderTest() {
  // Waiting after the kill makes sure the child is gone before the members are destroyed and home_
  // removes the folder it was writing to.
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished();
  }
}

void ProgramUnderTest::writeSnippets(const std::string& json) const {
  // The temporary stream closes at the end of this statement, so the file is flushed before the
  // method returns.
  std::ofstream(snippetFile()) << json;
}

void ProgramUnderTest::completeOnboarding() const {
  platform::JsonDefaultsStore(configFolder_ / "defaults.json")
      .set("onboardingCompleted", DefaultsValue{true});
}

bool ProgramUnderTest::start(const QStringList& arguments, std::optional<int> descriptorLimit) {
  process_.setProcessEnvironment(environment_);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  if (descriptorLimit) {
    const auto limit = static_cast<rlim_t>(*descriptorLimit);
    // Runs in the child between fork and exec, so this process keeps its own limit. With the hard
    // limit lowered as well, an unprivileged child cannot raise it again.
    process_.setChildProcessModifier([limit] {
      const rlimit both{limit, limit};
      ::setrlimit(RLIMIT_NOFILE, &both);
    });
  }
  process_.start(QString::fromStdString(program_), arguments);
  if (!process_.waitForStarted()) {
    return false;
  }
  // Until it listens, a later start could win the lock itself and take the first's place.
  const fs::path socket = socketPath();
  // On a timeout the child is left running; the destructor ends it.
  return QTest::qWaitFor([&] { return fs::exists(socket); }, kStartTimeoutMs);
}

fs::path ProgramUnderTest::socketPath() const {
  return runtime_ /
         (std::string(app::kApplicationID.data(), app::kApplicationID.size()) + ".socket");
}

int ProgramUnderTest::laterStart(const QStringList& arguments) const {
  QProcess later;
  later.setProcessEnvironment(environment_);
  later.setProcessChannelMode(QProcess::ForwardedChannels);
  later.start(QString::fromStdString(program_), arguments);
  // Blocks without running the event loop. A timeout and a crash both give -1, so an exit code is
  // returned only when the program ended normally.
  if (!later.waitForFinished(kStartTimeoutMs) || later.exitStatus() != QProcess::NormalExit) {
    later.kill();
    later.waitForFinished();
    return -1;
  }
  return later.exitCode();
}

bool ProgramUnderTest::terminate(int timeoutMs) {
  process_.terminate();
  return waitForEnd(timeoutMs);
}

bool ProgramUnderTest::waitForEnd(int timeoutMs) {
  // The event loop runs meanwhile: the program may ask this process for the clipboard.
  if (!QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs)) {
    return false;
  }
  // A child that SIGTERM kills outright counts as a crash exit, so terminate() is true only if the
  // program handles the signal and returns 0.
  return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

pid_t ProgramUnderTest::pid() const {
  return static_cast<pid_t>(process_.processId());
}

}  // namespace textorra::e2e
