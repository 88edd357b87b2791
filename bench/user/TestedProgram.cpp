/*
 * Runs a program as a child process inside a temporary home folder and observes it from outside.
 * The constructor writes the snippet, usage and defaults files and prepares an environment that
 * points into that folder; start launches the child with it. stop and unexpectedEnd collect the
 * child's exit, while waitUntilIdle and memory read its /proc entries. A positive pid_ stands for
 * a child not yet reaped, so the methods that reap it reset pid_ to -1 to avoid signalling a
 * process number that may since have been reused.
 */
#include "bench/user/TestedProgram.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/SnippetCorpus.h"
#include "core/files/Files.h"
#include "platform/system/linux/JsonDefaultsStore.h"

extern char** environ;

namespace textorra::bench {
namespace {

namespace fs = std::filesystem;

constexpr auto kStopBound = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(5);

// Processor time (user and system) the process has used, in clock ticks.
std::optional<unsigned long long> processorTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) {
    return std::nullopt;
  }
  // The command name may hold blanks and parentheses: the fields follow its last ')'.
  const auto end = stat.rfind(')');
  if (end == std::string::npos) {
    return std::nullopt;
  }
  // Skips the ')' and the blank after it, so the first word read is field 3.
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  // Fields 3 to 13 come first; utime and stime are fields 14 and 15.
  for (int index = 3; index <= 13 && fields >> field; ++index) {
  }
  if (!(fields >> user >> system)) {
    return std::nullopt;
  }
  return user + system;
}

}  // namespace

TestedProgram::TestedProgram(fs::path program, std::size_t entries) : program_(std::move(program)) {
  std::string pattern = (fs::temp_directory_path() / "textorra-user-figures.XXXXXX").string();
  // mkdtemp replaces the X characters in place, so afterwards `pattern` holds the real folder
  // name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a private home folder");
  }
  home_ = pattern;
  // "run" becomes XDG_RUNTIME_DIR, which has to be accessible to its owner alone, hence the 0700
  // below.
  for (const char* folder : {"data", "config", "run"}) {
    fs::create_directories(home_ / folder);
  }
  ::chmod((home_ / "run").c_str(), 0700);

  // The inherited variables, such as DISPLAY, are copied first and the private folders set
  // afterwards, so that the latter win.
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry(*variable);
    const auto equals = entry.find('=');
    if (equals != std::string::npos) {
      environment_[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
  }
  environment_["HOME"] = home_.string();
  environment_["XDG_DATA_HOME"] = (home_ / "data").string();
  environment_["XDG_CONFIG_HOME"] = (home_ / "config").string();
  environment_["XDG_RUNTIME_DIR"] = (home_ / "run").string();
  // Looks names up in the child's environment rather than this process's, so the files are written
  // to the folders derived from the private home.
  const files::EnvironmentLookup lookup =
      [this](std::string_view name) -> std::optional<std::string> {
    const auto found = environment_.find(std::string(name));
    if (found == environment_.end()) {
      return std::nullopt;
    }
    return found->second;
  };

  nlohmann::json file = makeSnippetFile(entries);
  // Comes on top of the generated entries, so the file holds `entries` + 1 snippets.
  file["snippets"].push_back(
      {{"id", "figures-name"}, {"title", "Name"}, {"tags", {"name"}}, {"value", kInsertedText}});
  const fs::path data = files::applicationDataFolder(lookup);
  fs::create_directories(data);
  if (files::writeAtomically(data / "snippets.json", file.dump(2), std::nullopt)) {
    throw std::runtime_error("cannot write the snippet file");
  }
  // Used often and just now, the entry leads the ranking from the first opening on, as the
  // entry a user inserts most would.
  const double secondsSince2001 =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
      978307200.0;
  const nlohmann::json usage = {
      {"figures-name", {{"count", 1000}, {"lastUsed", secondsSince2001}}}};
  if (files::writeAtomically(data / "usage.json", usage.dump(), std::nullopt)) {
    throw std::runtime_error("cannot write the usage file");
  }
  const fs::path config = files::applicationConfigFolder(lookup);
  fs::create_directories(config);
  platform::JsonDefaultsStore(config / "defaults.json")
      .set("onboardingCompleted", DefaultsValue{true});
}

TestedProgram::~TestedProgram() {
  // The child is killed and reaped before its home is deleted, so it cannot write there during the
  // removal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(home_, ignored);
}

pid_t TestedProgram::start() {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment_) {
    entries.push_back(name + "=" + value);
  }
  // Pointers are taken only once `entries` is complete, because growing it could move the strings.
  // posix_spawn needs a null pointer at the end of both lists.
  std::vector<char*> envp;
  for (auto& entry : entries) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::string path = program_.string();
  std::vector<char*> argv{path.data(), nullptr};
  if (const int failed =
          posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), envp.data());
      failed != 0) {
    // After a failed spawn the pid is unspecified; resetting it keeps the destructor from killing
    // an unrelated process.
    pid_ = -1;
    throw std::runtime_error("cannot start " + path);
  }
  return pid_;
}

bool TestedProgram::stop() {
  if (pid_ <= 0) {
    return false;
  }
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kStopBound;
  int status = 0;
  // waitpid returns 0 while the child still runs. After 10 seconds it is killed, and the stop
  // counts as failed.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  pid_ = -1;
  // Only a normal exit with status 0 is a success; a child that simply dies from SIGTERM gives
  // false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> TestedProgram::unexpectedEnd() {
  int status = 0;
  // This call reaps the child, so its end is reported once and later calls return none.
  if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) {
    return std::nullopt;
  }
  pid_ = -1;
  if (WIFSIGNALED(status)) {
    return "signal " + std::to_string(WTERMSIG(status));
  }
  return "status " + std::to_string(WEXITSTATUS(status));
}

bool TestedProgram::waitUntilIdle(std::chrono::milliseconds quiet,
                                  std::chrono::milliseconds bound) const {
  const auto start = std::chrono::steady_clock::now();
  auto quietSince = start;
  auto ticks = processorTicks(pid_);
  while (std::chrono::steady_clock::now() - start < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto now = processorTicks(pid_);
    if (!now) {
      return false;
    }
    // Any processor use restarts the quiet period. With `quiet` at 200 ms and the last change seen
    // at 300 ms, the result is true at about 500 ms, if `bound` allows it.
    if (now != ticks) {
      ticks = now;
      quietSince = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - quietSince >= quiet) {
      return true;
    }
  }
  return false;
}

std::optional<TestedProgram::Memory> TestedProgram::memory() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  std::optional<std::size_t> resident;
  std::optional<std::size_t> anonymous;
  while (std::getline(in, line)) {
    // For a line like "VmRSS:   51200 kB", stoull skips the blanks and stops at the unit, giving
    // 51200, so both sizes are in kB.
    if (line.rfind("VmRSS:", 0) == 0) {
      resident = static_cast<std::size_t>(std::stoull(line.substr(6)));
    } else if (line.rfind("RssAnon:", 0) == 0) {
      anonymous = static_cast<std::size_t>(std::stoull(line.substr(8)));
    }
  }
  if (!resident || !anonymous) {
    return std::nullopt;
  }
  return Memory{*resident, *anonymous};
}

}  // namespace textorra::bench
