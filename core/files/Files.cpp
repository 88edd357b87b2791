/*
 * Reads, writes and sets aside files through POSIX calls, reporting failures as error codes, and
 * finds the user's base folders from the environment. A replacing write goes to a temporary file
 * beside the target, is synced and then renamed over it, so readers see either the old content or
 * the new. Leftovers of interrupted writes are recognised by their name pattern, which the writer
 * and the cleanup share. Only the two application folder functions throw by design, when no
 * absolute base folder is known.
 */
#include "core/files/Files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textorra::files {
namespace {

// Must run directly after the failed call, as any later call may overwrite errno.
std::error_code lastError() {
  return {errno, std::generic_category()};
}

// Closes a file descriptor on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports the result: a failed close can mean lost data.
  std::error_code close() {
    // The descriptor is given up before closing, so the destructor can't close the same number
    // again after it has been reused elsewhere.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code{} : lastError();
  }

 private:
  int fd_;
};

// One write may take only part of the bytes: if 4 of 10 are written, the next round starts at the
// fifth. An interrupted call is repeated with the same rest.
std::error_code writeFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return lastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// fs::perms has the POSIX bit values, so masking to permission, set-id and sticky bits is all the
// conversion needed.
mode_t toMode(fs::perms perms) {
  return static_cast<mode_t>(perms) & 07777;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::string_view kTemporaryAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporaryLetters = 8;

std::string temporarySuffix() {
  std::random_device device;
  std::string suffix(kTemporaryMark);
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
    suffix += kTemporaryAlphabet[device() % kTemporaryAlphabet.size()];
  }
  return suffix;
}

// Accepts exactly what temporarySuffix can append: for "a.json" that is 6 + 5 + 8 = 19 characters,
// such as "a.json.tmp-ab12cd34". A longer name or an uppercase letter in the last eight is someone
// else's file.
bool isTemporaryOf(std::string_view name, std::string_view target) {
  if (name.size() != target.size() + kTemporaryMark.size() + kTemporaryLetters ||
      !name.starts_with(target) ||
      name.substr(target.size(), kTemporaryMark.size()) != kTemporaryMark) {
    return false;
  }
  return name.substr(target.size() + kTemporaryMark.size()).find_first_not_of(kTemporaryAlphabet) ==
         std::string_view::npos;
}

// The file a write to `path` replaces: the end of the chain of symbolic links starting at
// `path` (a relative link counts from the link's folder), which need not exist yet.
std::error_code resolveLinks(const fs::path& path, fs::path& resolved) {
  constexpr int kMostLinks = 40;  // as the kernel's own limit
  resolved = path;
  for (int followed = 0; followed <= kMostLinks; ++followed) {
    std::error_code error;
    // A missing file isn't a link, so it ends the chain successfully; that lets a write create it.
    if (!fs::is_symlink(fs::symlink_status(resolved, error))) {
      return {};
    }
    const fs::path target = fs::read_symlink(resolved, error);
    if (error) {
      return error;
    }
    // A link "/a/cfg" to "../b/x" becomes "/a/../b/x". A chain of 40 links still resolves; with 41
    // the loop runs out, which also ends cycles.
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

// Empty and relative values count as unset: XDG_CONFIG_HOME "conf" with HOME "/home/u" gives
// "/home/u/.config". The result is an empty path if HOME is no use either, so callers must check
// for that.
fs::path homeBased(const EnvironmentLookup& environment, std::string_view variable,
                   const char* fallbackBelowHome) {
  const auto absolute = [](const std::optional<std::string>& value) {
    return value && !value->empty() && (*value)[0] == '/';
  };
  if (auto value = environment(variable); absolute(value)) {
    return fs::path(*value);
  }
  if (auto home = environment("HOME"); absolute(home)) {
    return fs::path(*home) / fallbackBelowHome;
  }
  return {};
}

// Renames `from` to `to` unless something stands at `to` (errno EEXIST then).
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // EINVAL means the file system lacks the flag, ENOSYS that the kernel lacks the call. Other
  // errors are final, and errno is left for the caller to read.
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  // File systems without RENAME_NOREPLACE: link() refuses an existing target as well.
  return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

}  // namespace

std::error_code writeAtomically(const fs::path& link, std::string_view bytes,
                                std::optional<fs::perms> mode) {
  fs::path path;
  if (auto error = resolveLinks(link, path)) {
    return error;
  }
  // Standing in the target's own folder keeps the later rename within one file system. Links are
  // resolved first, so the rename replaces the file and leaves the link in place.
  const fs::path temporary = path.string() + temporarySuffix();
  // Created owner-only when a mode is asked for, so the content is never readable by
  // others, not even for a moment.
  const mode_t createMode = mode ? (toMode(*mode) & 0600) : 0666;
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode));
  if (!fd.valid()) {
    return lastError();
  }
  // The error is passed in, and so read from errno, before unlink can change it.
  const auto fail = [&](std::error_code error) {
    ::unlink(temporary.c_str());
    return error;
  };
  // fchmod ignores the umask: a requested 0640 is created as 0600 and becomes exactly 0640 here,
  // before the file gets its final name.
  if (mode && ::fchmod(fd.get(), toMode(*mode)) != 0) {
    return fail(lastError());
  }
  if (auto error = writeFully(fd.get(), bytes)) {
    return fail(error);
  }
  // The content must reach the disk before the rename; otherwise a crash could leave the final
  // name on an empty or partial file.
  if (::fsync(fd.get()) != 0) {
    return fail(lastError());
  }
  if (auto error = fd.close()) {
    return fail(error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return fail(lastError());
  }
  return {};
}

// Must not run during a write to the same target, whose temporary file matches too.
std::size_t removeStaleTemporaries(const fs::path& link) {
  fs::path path;
  if (resolveLinks(link, path)) {
    return 0;
  }
  const std::string target = path.filename().string();
  fs::path folder = path.parent_path();
  // A bare file name has no parent path, and an empty path can't be listed.
  if (folder.empty()) {
    folder = ".";
  }
  std::size_t removed = 0;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code typeError;
    // The type is taken without following links, so a link or folder with a matching name stays.
    if (isTemporaryOf(entry->path().filename().string(), target) &&
        entry->symlink_status(typeError).type() == fs::file_type::regular &&
        ::unlink(entry->path().c_str()) == 0) {
      ++removed;
    }
  }
  return removed;
}

// Writes straight to the final name: O_EXCL makes an existing file, or even a dangling link, fail
// with EEXIST instead of being overwritten.
std::error_code createExclusively(const fs::path& path, std::string_view bytes, fs::perms mode) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, toMode(mode)));
  if (!fd.valid()) {
    return lastError();
  }
  // The umask may have taken bits away; set exactly what was asked for.
  if (::fchmod(fd.get(), toMode(mode)) != 0) {
    const auto error = lastError();
    ::unlink(path.c_str());
    return error;
  }
  if (auto error = writeFully(fd.get(), bytes)) {
    ::unlink(path.c_str());
    return error;
  }
  if (::fsync(fd.get()) != 0) {
    const auto error = lastError();
    ::unlink(path.c_str());
    return error;
  }
  return fd.close();
}

namespace {

class ReadRefusalCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "textorra.read"; }
  std::string message(int value) const override {
    switch (static_cast<ReadRefusal>(value)) {
      case ReadRefusal::notARegularFile:
        return "not a regular file";
      case ReadRefusal::tooLarge:
        return "file too large";
    }
    return "unknown refusal";
  }
};

// Why a file of type `mode` is not read; nothing for a regular file.
std::error_code refusalOfType(mode_t mode) {
  if (S_ISREG(mode)) {
    return {};
  }
  if (S_ISDIR(mode)) {
    return {EISDIR, std::generic_category()};
  }
  return ReadRefusal::notARegularFile;
}

}  // namespace

const std::error_category& readRefusalCategory() {
  // Error categories are compared by address, so all refusals must share this one instance.
  static const ReadRefusalCategory category;
  return category;
}

// Lets a ReadRefusal be assigned to or compared with an error_code directly, as readAll and
// failureReason do.
std::error_code make_error_code(ReadRefusal refusal) {
  return {static_cast<int>(refusal), readRefusalCategory()};
}

ReadResult readAll(const fs::path& path, std::optional<std::size_t> mostBytes) {
  ReadResult result;
  // The limit itself is allowed: with 10, a file of 10 bytes is read and one of 11 refused. No
  // limit never refuses.
  const auto tooLarge = [&](std::size_t size) { return mostBytes && size > *mostBytes; };
  // Looked at before opening: opening a FIFO would wake a writer waiting for a reader.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    result.error = lastError();
    return result;
  }
  if ((result.error = refusalOfType(info.st_mode))) {
    return result;
  }
  // Without O_NONBLOCK, a FIFO put there in the meantime would keep open() waiting for a
  // writer, for good; O_NOCTTY keeps a terminal from becoming ours.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    result.error = lastError();
    return result;
  }
  // The path may name another file by now, so type and size are checked again on the opened one.
  if (::fstat(fd.get(), &info) != 0) {
    result.error = lastError();
    return result;
  }
  if ((result.error = refusalOfType(info.st_mode))) {
    return result;
  }
  const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  if (tooLarge(size)) {
    result.error = ReadRefusal::tooLarge;
    return result;
  }
  std::string bytes;
  // The reported size is only a hint for the allocation; reading goes on to the end of the file,
  // since some files, as in /proc, report 0.
  bytes.reserve(size);
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      result.error = lastError();
      return result;
    }
    if (count == 0) {
      break;
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(count));
    // It may grow while it is read.
    if (tooLarge(bytes.size())) {
      result.error = ReadRefusal::tooLarge;
      return result;
    }
  }
  // Set only after a complete read, so a failure never hands out partial content.
  result.bytes = std::move(bytes);
  return result;
}

// Creates missing parents first, each for the owner only; existing folders keep their mode.
std::error_code createFolders(const fs::path& folder) {
  if (folder.empty()) {
    return {};
  }
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (fs::is_directory(status)) {
    return {};
  }
  if (fs::exists(status)) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  // The root is its own parent, which ends the recursion; a relative path ends it at the empty
  // path.
  if (const fs::path parent = folder.parent_path(); parent != folder) {
    if (auto parentError = createFolders(parent)) {
      return parentError;
    }
  }
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const std::error_code mkdirError = lastError();
    // Made by someone else in the meantime: theirs to keep as it is.
    return mkdirError == std::errc::file_exists && fs::is_directory(folder, error)
               ? std::error_code{}
               : mkdirError;
  }
  // The umask may have taken more away than the group's and others' bits.
  if (::chmod(folder.c_str(), 0700) != 0) {
    return lastError();
  }
  return {};
}

std::optional<fs::path> setDamagedFileAside(const fs::path& file) {
  constexpr int kMostDamagedCopies = 1000;
  const fs::path folder = file.parent_path();
  const std::string stem = file.stem().string();
  const std::string extension = file.extension().string();
  for (int number = 1; number <= kMostDamagedCopies; ++number) {
    // "a.json" goes to "a.damaged.json", then "a.damaged-2.json" and so on, so earlier damaged
    // copies are kept.
    const std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
    const fs::path copy = folder / (stem + ".damaged" + suffix + extension);
    if (renameWithoutReplacing(file, copy)) {
      return copy;
    }
    // Only a taken name is worth another number; other errors would just repeat.
    if (errno != EEXIST) {
      break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> processEnvironment(std::string_view name) {
  // getenv needs a terminated string, which a string_view doesn't promise. A variable set to
  // nothing gives an empty string, not nullopt.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

fs::path xdgDataHome(const EnvironmentLookup& environment) {
  return homeBased(environment, "XDG_DATA_HOME", ".local/share");
}

fs::path xdgConfigHome(const EnvironmentLookup& environment) {
  return homeBased(environment, "XDG_CONFIG_HOME", ".config");
}

fs::path xdgStateHome(const EnvironmentLookup& environment) {
  return homeBased(environment, "XDG_STATE_HOME", ".local/state");
}

fs::path homeFolder(const EnvironmentLookup& environment) {
  // The fallback is never decisive, as it would consult the same HOME again.
  return homeBased(environment, "HOME", "");
}

fs::path applicationDataFolder(const EnvironmentLookup& environment) {
  const fs::path base = xdgDataHome(environment);
  // Without this check the result would be the relative path "Textorra", inside whatever folder
  // the process runs in.
  if (base.empty()) {
    throw NoHomeFolderError(
        "Kein Ordner für die Daten: Weder HOME noch XDG_DATA_HOME nennt einen absoluten Pfad.");
  }
  return base / "Textorra";
}

fs::path applicationConfigFolder(const EnvironmentLookup& environment) {
  const fs::path base = xdgConfigHome(environment);
  if (base.empty()) {
    throw NoHomeFolderError(
        "Kein Ordner für die Einstellungen: Weder HOME noch XDG_CONFIG_HOME nennt einen "
        "absoluten Pfad.");
  }
  return base / "Textorra";
}

}  // namespace textorra::files
