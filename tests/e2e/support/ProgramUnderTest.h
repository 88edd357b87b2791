#pragma once

// The built textorra program, started by an end-to-end test with data, settings and
// instance folders of its own, so that neither the user's files nor another running
// instance take part.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

namespace textorra::e2e {

class ProgramUnderTest {
 public:
  // `program` is the path of the built executable.
  explicit ProgramUnderTest(std::string program);
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  // The private folders: $XDG_DATA_HOME, $XDG_CONFIG_HOME and the program's own below them.
  const std::filesystem::path& dataHome() const { return dataHome_; }
  const std::filesystem::path& configHome() const { return configHome_; }
  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  const std::filesystem::path& configFolder() const { return configFolder_; }
  std::filesystem::path snippetFile() const { return dataFolder_ / "snippets.json"; }

  void writeSnippets(const std::string& json) const;
  // The settings say the onboarding was gone through, so it does not open at start.
  void completeOnboarding() const;

  // Starts the first instance and waits until it listens for later starts; false when it
  // did not come up. With `descriptorLimit` it may open no more than that many descriptors
  // (the soft and the hard limit, as `ulimit -n` sets them).
  bool start(const QStringList& arguments = {}, std::optional<int> descriptorLimit = {});
  // The socket a later start connects to.
  std::filesystem::path socketPath() const;
  // Runs a later start with `arguments` to its end; its exit code, or -1.
  int laterStart(const QStringList& arguments) const;
  // SIGTERM, then waits for the end; true when the program ended by itself with 0.
  bool terminate(int timeoutMs);
  // Waits for the end; true when the program ended by itself with 0.
  bool waitForEnd(int timeoutMs);

  pid_t pid() const;
  bool isRunning() const { return process_.state() != QProcess::NotRunning; }

 private:
  std::string program_;
  QTemporaryDir home_;
  std::filesystem::path dataHome_;
  std::filesystem::path configHome_;
  std::filesystem::path runtime_;
  std::filesystem::path dataFolder_;
  std::filesystem::path configFolder_;
  QProcessEnvironment environment_;
  QProcess process_;
};

}  // namespace textorra::e2e
