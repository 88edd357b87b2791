#pragma once

// The textorra program as a user runs it, with a private home: its own data, settings and
// instance folders, a snippet file of generated entries and the onboarding completed, so
// that neither the user's files nor a running instance take part.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace textorra::bench {

class TestedProgram {
 public:
  // The entry that a field labelled "Name" ranks first; the figures insert it.
  static constexpr const char* kInsertedText = "Erika Mustermann";

  // Prepares the home with `entries` generated entries besides the inserted one. Throws
  // std::runtime_error when the folder cannot be prepared.
  TestedProgram(std::filesystem::path program, std::size_t entries);
  ~TestedProgram();
  TestedProgram(const TestedProgram&) = delete;
  TestedProgram& operator=(const TestedProgram&) = delete;

  // Starts the program; throws std::runtime_error when it cannot be started.
  pid_t start();
  // Ends it with SIGTERM, as the session does, and waits; true when it ended by itself
  // with status 0.
  bool stop();
  // How the program ended, when it has ended without being asked ("signal 6",
  // "status 1"); none while it runs.
  std::optional<std::string> unexpectedEnd();
  pid_t pid() const { return pid_; }

  // Waits until the process has used no processor time for `quiet`, at most `bound`; true
  // when it fell quiet.
  bool waitUntilIdle(std::chrono::milliseconds quiet, std::chrono::milliseconds bound) const;
  struct Memory {
    std::size_t residentKiB = 0;   // VmRSS
    std::size_t anonymousKiB = 0;  // RssAnon: the heap and other private pages
  };
  // What the process holds in memory now; none when it cannot be read.
  std::optional<Memory> memory() const;

 private:
  std::filesystem::path program_;
  std::filesystem::path home_;
  std::map<std::string, std::string> environment_;
  pid_t pid_ = -1;
};

}  // namespace textorra::bench
