#pragma once

// File helpers for the core's own files (snippets.json, its backup, usage.json).

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace textorra::files {

namespace fs = std::filesystem;

// Owner read/write only (octal 600).
inline constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Writes `bytes` to `path` so that readers see either the old file or the whole new one:
// a temporary file in the same folder is written, flushed, given its permissions and
// renamed over `path`. With `mode` the file has exactly those permissions before it
// becomes visible; without, it gets the defaults a new file gets (umask applies). When
// `path` is a symbolic link (a file kept in a synced folder, say), the link stays and the
// file it leads to is replaced, with the temporary file beside that one.
std::error_code writeAtomically(const fs::path& path, std::string_view bytes,
                                std::optional<fs::perms> mode);

// Removes what writeAtomically(path, …) left behind when the process died between writing
// its temporary file and the rename: only regular files named like its temporary files,
// in the folder it writes to. Returns how many went; a file that cannot be removed is
// left (it costs room, nothing else).
std::size_t removeStaleTemporaries(const fs::path& path);

// Creates `path` with `bytes` and `mode`, failing with std::errc::file_exists when
// something already stands there (nothing is replaced).
std::error_code createExclusively(const fs::path& path, std::string_view bytes, fs::perms mode);

struct ReadResult {
  std::optional<std::string> bytes;  // absent on failure
  std::error_code error;
};

// Why readAll refused a file that the system would have let it read.
enum class ReadRefusal {
  notARegularFile = 1,  // a FIFO, socket or device: reading it could wait for good or never end
  tooLarge,             // more bytes than the caller allows
};
const std::error_category& readRefusalCategory();
std::error_code make_error_code(ReadRefusal refusal);

// The whole content of the regular file at `path` (a link is followed). Anything else is
// refused without waiting: a folder with EISDIR, a FIFO, socket or device with
// ReadRefusal::notARegularFile. With `mostBytes`, a longer file is refused with
// ReadRefusal::tooLarge before much of it is read.
ReadResult readAll(const fs::path& path, std::optional<std::size_t> mostBytes = std::nullopt);

// Why a file or system operation failed, as one German sentence for the user, whatever
// the error: the system's own words (English, technical) stay out of the user's sight.
std::string failureReason(const std::error_code& error);

// Creates `folder` and its missing parents (no error when it exists). Each folder made
// here is the owner's alone (octal 700, whatever the umask), as the XDG rules ask of the
// folders an application creates; existing folders keep their permissions.
std::error_code createFolders(const fs::path& folder);

// Moves a damaged `file` out of the way, beside it: "usage.json" becomes
// "usage.damaged.json", or "usage.damaged-2.json", … when that name is taken. Nothing is
// ever replaced. Where it went, or nothing when it could not be moved.
std::optional<fs::path> setDamagedFileAside(const fs::path& file);

// Looks up an environment variable; tests pass their own.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<std::string> processEnvironment(std::string_view name);

// $XDG_DATA_HOME (default ~/.local/share), $XDG_CONFIG_HOME (default ~/.config) and
// $XDG_STATE_HOME (default ~/.local/state); a relative value is ignored as the XDG rules
// say, and so is a relative $HOME. Empty when neither gives an absolute path.
fs::path xdgDataHome(const EnvironmentLookup& environment = processEnvironment);
fs::path xdgConfigHome(const EnvironmentLookup& environment = processEnvironment);
fs::path xdgStateHome(const EnvironmentLookup& environment = processEnvironment);
// $HOME when it is absolute; empty otherwise.
fs::path homeFolder(const EnvironmentLookup& environment = processEnvironment);

// Thrown where our folders cannot be found; what() is the German text for the user.
class NoHomeFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Our own folders below those: Textorra/. Throw NoHomeFolderError when the environment
// gives no absolute base, rather than falling back on whatever the working folder is.
fs::path applicationDataFolder(const EnvironmentLookup& environment = processEnvironment);
fs::path applicationConfigFolder(const EnvironmentLookup& environment = processEnvironment);

}  // namespace textorra::files

template <>
struct std::is_error_code_enum<textorra::files::ReadRefusal> : std::true_type {};
