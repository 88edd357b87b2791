/*
 * Mounts a small tmpfs in a forked child that has its own user and mount namespace, and reaches it
 * through /proc. Two pipes join the processes: one carries a single {step, errno} report up to the
 * parent, the other keeps the child alive until the parent closes its end. The constructor waits
 * for that report before it sets the folder, fill() and release() then work on one filler file
 * inside it, and the destructor ends the child, with which the mount goes.
 */
#include "tests/e2e/faults/SmallFilesystem.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace textorra::e2e {
namespace {

constexpr std::string_view kFiller = "filler";

// Between fork and exit only system calls: the test process has threads.
bool writeFile(const char* path, const char* text) {
  const int file = ::open(path, O_WRONLY | O_CLOEXEC);
  if (file < 0) {
    return false;
  }
  const auto length = static_cast<ssize_t>(std::strlen(text));
  // The kernel takes an id map in one write only, so a short write counts as failure and is not
  // continued.
  const bool written = ::write(file, text, static_cast<std::size_t>(length)) == length;
  ::close(file);
  return written;
}

// The child's side: reports {step, errno} (step 0: mounted), then waits for the end.
[[noreturn]] void holdMount(int report, int hold, const char* mountPoint, const char* uidMap,
                            const char* gidMap, const char* options) {
  const auto fail = [report](int step) {
    // errno is copied before the write below can change it.
    const std::array<int, 2> result{step, errno};
    [[maybe_unused]] const auto ignored = ::write(report, result.data(), sizeof(result));
    ::_exit(1);
  };
  // The new user namespace gives the child the right to mount in the mount namespace created with
  // it.
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    fail(1);
  }
  // The same user and group inside, so files keep their owner and peers their credentials.
  if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", uidMap) ||
      !writeFile("/proc/self/gid_map", gidMap)) {
    fail(2);
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    fail(3);
  }
  if (::mount("tmpfs", mountPoint, "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) {
    fail(4);
  }
  const std::array<int, 2> mounted{0, 0};
  [[maybe_unused]] const auto ignored = ::write(report, mounted.data(), sizeof(mounted));
  char byte = 0;
  while (::read(hold, &byte, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

}  // namespace

SmallFilesystem::SmallFilesystem(std::size_t bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "textorra-full.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = std::string("no folder to mount on: ") + std::strerror(errno);
    return;
  }
  mountPoint_ = pattern;
  // With uid 1000 this is "1000 1000 1": id inside, id outside, range of one. The strings are
  // built before the fork because the child must not allocate.
  const std::string uidMap = std::to_string(::getuid()) + " " + std::to_string(::getuid()) + " 1";
  const std::string gidMap = std::to_string(::getgid()) + " " + std::to_string(::getgid()) + " 1";
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";

  std::array<int, 2> report{};
  std::array<int, 2> hold{};
  if (::pipe2(report.data(), O_CLOEXEC) != 0 || ::pipe2(hold.data(), O_CLOEXEC) != 0) {
    problem_ = std::string("no pipe: ") + std::strerror(errno);
    return;
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::close(report[0]);
    ::close(hold[1]);
    holdMount(report[1], hold[0], mountPoint_.c_str(), uidMap.c_str(), gidMap.c_str(),
              options.c_str());
  }
  ::close(report[1]);
  ::close(hold[0]);
  hold_ = hold[1];
  // Stays -1 if the child dies silently: with the parent's write end closed, the read then meets
  // end of file and does not block.
  std::array<int, 2> result{-1, 0};
  const bool reported = child_ > 0 && ::read(report[0], result.data(), sizeof(result)) ==
                                          static_cast<ssize_t>(sizeof(result));
  ::close(report[0]);
  if (!reported || result[0] != 0) {
    static constexpr std::array<const char*, 5> steps{
        "", "no user and mount namespace (unshare)", "cannot map the user into the namespace",
        "cannot make the mounts private", "cannot mount a tmpfs"};
    problem_ = reported && result[0] > 0 && result[0] < static_cast<int>(steps.size())
                   ? std::string(steps[static_cast<std::size_t>(result[0])]) + ": " +
                         std::strerror(result[1])
                   : "the namespace's process did not report";
    return;
  }
  // relative_path() drops the leading slash, since appending an absolute path would replace
  // everything before it: child 4242 and /tmp/x give /proc/4242/root/tmp/x.
  folder_ = std::filesystem::path("/proc") / std::to_string(child_) / "root" /
            mountPoint_.relative_path();
}

SmallFilesystem::~SmallFilesystem() {
  // Closing comes before waitpid: the child sits in read() until this end closes, so the other
  // order would wait forever.
  if (hold_ >= 0) {
    ::close(hold_);
  }
  if (child_ > 0) {
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
  std::error_code ignored;
  if (!mountPoint_.empty()) {
    std::filesystem::remove(mountPoint_, ignored);
  }
}

bool SmallFilesystem::fill() {
  const int file =
      ::open((folder_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (file < 0) {
    return false;
  }
  const std::vector<char> block(4096, 'x');
  // Blocks first, then single bytes for what is left of the last one.
  for (const std::size_t size : {block.size(), std::size_t{1}}) {
    while (::write(file, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  // A block that fits only in part ends its loop without an error, so errno comes from the
  // single-byte write that finally fails.
  const bool full = errno == ENOSPC;
  ::close(file);
  return full;
}

void SmallFilesystem::release() {
  std::error_code ignored;
  // fill() has closed the file, so removing its name frees the blocks at once. A missing file is
  // no error.
  std::filesystem::remove(folder_ / kFiller, ignored);
}

}  // namespace textorra::e2e
