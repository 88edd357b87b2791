/*
 * Runs the file helpers against real files in a temporary folder and checks the result on disk:
 * contents, permissions, and that no stray entries remain. Writing and creating return a
 * std::error_code, which is false on success, so ASSERT_FALSE around such a call means that it
 * worked. Reading returns either the bytes or an error, and failureReason turns error codes into
 * the sentence a user sees. The folder lookups take the environment as a function, so their tests
 * never touch the real one.
 */
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/files/Files.h"
#include "tests/support/TempFolder.h"

namespace textorra::files {
namespace {

using testing::TempFolder;

fs::perms permsOf(const fs::path& path) {
  return fs::status(path).permissions() & fs::perms::mask;
}

// Counts files, links and folders alike, but only directly in `folder`, so a leftover temporary
// file raises the number.
std::size_t entryCount(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
    ++count;
  }
  return count;
}

TEST(Files, AtomicWriteReplacesWholeFileWithOwnerOnlyMode) {
  TempFolder folder;
  const auto path = folder / "snippets.json";
  ASSERT_FALSE(writeAtomically(path, "old", std::nullopt));
  ::chmod(path.c_str(), 0644);

  // The file was opened up to 0644 just before, so the owner-only mode found below must come from
  // this write and not from the file it replaces.
  ASSERT_FALSE(writeAtomically(path, "new content", kOwnerOnly));
  EXPECT_EQ(readAll(path).bytes, "new content");
  EXPECT_EQ(permsOf(path), kOwnerOnly);
  EXPECT_EQ(entryCount(folder.path()), 1u) << "no temporary file is left behind";
}

// A user keeps snippets.json in a synced folder and links to it from ours.
TEST(Files, AtomicWriteThroughASymbolicLinkKeepsTheLink) {
  TempFolder folder;
  fs::create_directories(folder / "ours");
  fs::create_directories(folder / "synced");
  const auto target = folder / "synced" / "snippets.json";
  const auto link = folder / "ours" / "snippets.json";
  const auto linkToLink = folder / "ours" / "second-link";
  // A relative target counts from the folder of the link, here "ours", and not from the working
  // directory.
  fs::create_symlink("../synced/snippets.json", link);
  // A link to a link: the write has to follow the whole chain, or it would replace the first link
  // with a file.
  fs::create_symlink(link, linkToLink);

  for (const auto& written : {link, linkToLink}) {
    // Each round writes the name of the link it went through, so the target's content shows that
    // this very write arrived.
    ASSERT_FALSE(writeAtomically(written, written.filename().string(), kOwnerOnly));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(written)));
    EXPECT_EQ(readAll(target).bytes, written.filename().string());
    EXPECT_EQ(permsOf(target), kOwnerOnly);
    EXPECT_EQ(entryCount(folder / "synced"), 1u) << "no temporary file is left behind";
  }
  // Just the two links: no temporary file was left on this side either.
  EXPECT_EQ(entryCount(folder / "ours"), 2u);

  // A link whose file does not exist yet gets it; a loop of links is refused untouched.
  fs::remove(target);
  ASSERT_FALSE(writeAtomically(link, "first", kOwnerOnly));
  EXPECT_EQ(readAll(target).bytes, "first");
  const auto loop = folder / "ours" / "loop";
  // The link points to itself, so following it never ends at a file.
  fs::create_symlink("loop", loop);
  EXPECT_EQ(writeAtomically(loop, "x", kOwnerOnly), std::errc::too_many_symbolic_link_levels);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(loop)));
}

TEST(Files, StaleTemporariesOfOurOwnPatternAreRemoved) {
  TempFolder folder;
  fs::create_directories(folder / "ours");
  fs::create_directories(folder / "synced");
  const auto path = folder / "synced" / "snippets.json";
  ASSERT_FALSE(writeAtomically(path, "{}", kOwnerOnly));
  // A leftover is the file's own name, ".tmp-" and exactly eight characters from a-z and 0-9. The
  // rows marked false each break one part: capitals, three or nine characters, a "!", another file
  // name, something before it or after it.
  const std::vector<std::pair<std::string, bool>> names = {
      {"snippets.json.tmp-abcd1234", true},     {"snippets.json.tmp-0z9y8x7w", true},
      {"snippets.json.tmp-ABCD1234", false},    {"snippets.json.tmp-abc", false},
      {"snippets.json.tmp-abcd12345", false},   {"snippets.json.tmp-abcd123!", false},
      {"usage.json.tmp-abcd1234", false},       {"xsnippets.json.tmp-abcd1234", false},
      {"snippets.json.tmp-abcd1234.bak", false}};
  for (const auto& [name, stale] : names) {
    std::ofstream(folder / "synced" / name) << "copy";
  }
  // Only regular files: a folder or a link of that name is not ours.
  fs::create_directory(folder / "synced" / "snippets.json.tmp-dir00000");
  // "link0000" and "dir00000" both have the eight allowed characters, so only their type protects
  // them from removal.
  fs::create_symlink(path, folder / "synced" / "snippets.json.tmp-link0000");
  // Reached through a link, as the writes are.
  fs::create_symlink(path, folder / "ours" / "snippets.json");

  // Two is the number of rows marked true. The path given is the link in "ours", yet the cleaning
  // happens in "synced", where the real file lies.
  EXPECT_EQ(removeStaleTemporaries(folder / "ours" / "snippets.json"), 2u);
  for (const auto& [name, stale] : names) {
    EXPECT_EQ(fs::exists(folder / "synced" / name), !stale) << name;
  }
  EXPECT_TRUE(fs::is_directory(folder / "synced" / "snippets.json.tmp-dir00000"));
  EXPECT_TRUE(fs::is_symlink(folder / "synced" / "snippets.json.tmp-link0000"));
  EXPECT_EQ(readAll(path).bytes, "{}");
  // A missing folder counts as nothing to remove, not as a failure.
  EXPECT_EQ(removeStaleTemporaries(folder / "missing" / "snippets.json"), 0u);
}

TEST(Files, FailedAtomicWriteKeepsTheOldFile) {
  TempFolder folder;
  const auto path = folder / "data";
  ASSERT_FALSE(writeAtomically(path, "keep me", kOwnerOnly));
  // A folder standing at the target name makes the rename fail after the write.
  const auto blocked = folder / "blocked";
  // A file cannot be renamed onto a folder, so the new content is written in full and fails only
  // at the last step.
  fs::create_directory(blocked);
  fs::create_directory(blocked / "child");
  EXPECT_TRUE(writeAtomically(blocked, "x", kOwnerOnly));
  EXPECT_EQ(readAll(path).bytes, "keep me");
  // Just "data" and "blocked": the temporary file of the failed write has been removed.
  EXPECT_EQ(entryCount(folder.path()), 2u);
  // The write does not create missing folders; that is left to createFolders.
  EXPECT_TRUE(writeAtomically(folder / "missing-folder" / "f", "x", std::nullopt));
}

TEST(Files, ExclusiveCreateNeverReplaces) {
  TempFolder folder;
  const auto path = folder / "snippets.v1-backup.json";
  ASSERT_FALSE(createExclusively(path, "first", kOwnerOnly));
  EXPECT_EQ(permsOf(path), kOwnerOnly);
  // An existing file is reported as an error and keeps its content, unlike with writeAtomically,
  // which replaces it.
  EXPECT_EQ(createExclusively(path, "second", kOwnerOnly), std::errc::file_exists);
  EXPECT_EQ(readAll(path).bytes, "first");
}

TEST(Files, ReadAllReportsMissingFiles) {
  TempFolder folder;
  const auto result = readAll(folder / "absent");
  EXPECT_FALSE(result.bytes);
  EXPECT_EQ(result.error, std::errc::no_such_file_or_directory);
  ASSERT_FALSE(createFolders(folder / "a" / "b"));
  // The second call finds the folders in place and succeeds too, so callers need not check first.
  EXPECT_FALSE(createFolders(folder / "a" / "b"));
  EXPECT_TRUE(fs::is_directory(folder / "a" / "b"));
}

// A FIFO, a socket or a device in place of a file would keep its reader waiting, or
// reading, for good: each is refused at once, and so is a folder.
TEST(Files, ReadAllRefusesAnythingButARegularFileWithoutWaiting) {
  TempFolder folder;
  const auto fifo = folder / "snippets.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto socketFile = folder / "usage.json";
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The struct is zeroed and at most its size less one is copied, so the path stays
  // null-terminated.
  std::strncpy(address.sun_path, socketFile.c_str(), sizeof(address.sun_path) - 1);
  // Binding is what creates the socket file in the folder.
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // The link itself is harmless; it is refused for what it leads to, so the type has to be judged
  // after following it.
  fs::create_symlink("/dev/null", folder / "defaults.json");
  fs::create_directory(folder / "folder.json");

  // Opening a FIFO for reading normally blocks until a writer comes. The call runs in a thread of
  // its own, so that a wait shows up as a failure after five seconds instead of hanging the whole
  // run.
  auto reading = std::async(std::launch::async, [&] { return readAll(fifo); });
  if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // A writer lets the waiting reader go on, so that the test can end.
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    // Does not end the test, so the result is still collected and the socket closed below.
    ADD_FAILURE() << "reading a FIFO waited for a writer";
  }
  const std::error_code notRegular = ReadRefusal::notARegularFile;
  // The future gives up its result only once, so it is read while the table is built. The folder
  // is the one case with the system's own error, EISDIR, instead of notARegularFile.
  const std::map<std::string, std::pair<ReadResult, std::error_code>> cases = {
      {"FIFO", {reading.get(), notRegular}},
      {"socket", {readAll(socketFile), notRegular}},
      {"link to a device", {readAll(folder / "defaults.json"), notRegular}},
      {"folder",
       {readAll(folder / "folder.json"), std::error_code(EISDIR, std::generic_category())}},
  };
  for (const auto& [name, result] : cases) {
    EXPECT_FALSE(result.first.bytes) << name;
    EXPECT_EQ(result.first.error, result.second) << name;
  }
  ::close(socket);
  EXPECT_EQ(failureReason(ReadRefusal::notARegularFile),
            "Das ist keine gewöhnliche Datei (sondern etwa eine Pipe oder ein Gerät).");
}

TEST(Files, ReadAllRefusesAFileLongerThanAllowed) {
  TempFolder folder;
  const auto path = folder / "export.csv";
  ASSERT_FALSE(writeAtomically(path, "eleven byte", std::nullopt));

  // The content is exactly 11 bytes long and the limit is inclusive: 11 lets it through, 10
  // refuses it without returning the first part.
  EXPECT_EQ(readAll(path, 11).bytes, "eleven byte");
  const ReadResult refused = readAll(path, 10);
  EXPECT_FALSE(refused.bytes);
  EXPECT_EQ(refused.error, ReadRefusal::tooLarge);
  EXPECT_EQ(failureReason(refused.error), "Die Datei ist zu groß.");
}

// New folders are the owner's alone whatever the umask; folders that were there stay as
// they are.
TEST(Files, FoldersAreCreatedForTheOwnerAlone) {
  TempFolder folder;
  fs::create_directory(folder / "shared");
  ::chmod((folder / "shared").c_str(), 0755);
  // With a umask of 0 the system takes no permission away, so the 0700 found below must have been
  // asked for by createFolders itself. The old umask returns before the ASSERT, which could
  // otherwise leave it changed for later tests.
  const mode_t umaskBefore = ::umask(0);
  const auto made = createFolders(folder / "shared" / "data" / "Textorra/");
  ::umask(umaskBefore);
  ASSERT_FALSE(made);
  EXPECT_EQ(permsOf(folder / "shared"), static_cast<fs::perms>(0755));
  // The folder in between is as private as the last one, and the slash at the end of the path adds
  // no further level.
  EXPECT_EQ(permsOf(folder / "shared" / "data"), fs::perms::owner_all);
  EXPECT_EQ(permsOf(folder / "shared" / "data" / "Textorra"), fs::perms::owner_all);

  std::ofstream(folder / "file") << "in the way";
  // A file is refused in the middle of the path as well as at its end, where it must not pass for
  // an existing folder.
  EXPECT_EQ(createFolders(folder / "file" / "below"), std::errc::not_a_directory);
  EXPECT_EQ(createFolders(folder / "file"), std::errc::not_a_directory);
}

// The user reads a German sentence for every failure: the system's own words (English,
// and for rarer errors technical) never reach them.
TEST(Files, FailureReasonsAreGermanForEveryError) {
  struct Case {
    std::error_code error;
    std::string reason;
  };
  // Most rows use the generic category; EPERM and EDQUOT come in the system category, as calls may
  // report either, and must give the same kind of sentence.
  const auto errnoCode = [](int value) { return std::error_code(value, std::generic_category()); };
  const Case cases[] = {
      {errnoCode(ENOENT), "Die Datei oder ihr Ordner fehlt."},
      {errnoCode(EACCES), "Keine Berechtigung."},
      {std::error_code(EPERM, std::system_category()), "Keine Berechtigung."},
      {errnoCode(ENOSPC), "Kein Speicherplatz mehr frei."},
      {std::error_code(EDQUOT, std::system_category()), "Das Speicherkontingent ist erschöpft."},
      {errnoCode(EROFS), "Der Datenträger ist schreibgeschützt."},
      {errnoCode(EIO), "Ein Lese- oder Schreibfehler des Datenträgers."},
      {errnoCode(EISDIR), "Das ist ein Ordner, keine Datei."},
      {errnoCode(ENOTDIR), "Ein Teil des Pfades ist kein Ordner."},
      {errnoCode(ELOOP), "Zu viele symbolische Verknüpfungen hintereinander."},
      {errnoCode(ENAMETOOLONG), "Der Name oder der Pfad ist zu lang."},
      {errnoCode(EMFILE), "Zu viele Dateien sind gleichzeitig geöffnet."},
      {errnoCode(ESTALE), "Das Netzlaufwerk ist nicht erreichbar."},
      {ReadRefusal::tooLarge, "Die Datei ist zu groß."},
      // Neither an errno nor one of ours: still German, and no code number.
      {errnoCode(EPROTO), "Das System hat den Vorgang mit einem unerwarteten Fehler abgebrochen."},
      {std::make_error_code(std::future_errc::broken_promise),
       "Das System hat den Vorgang mit einem unerwarteten Fehler abgebrochen."},
  };
  for (const Case& c : cases) {
    // The system's own words name the failing row in the test output only.
    SCOPED_TRACE(c.error.message());
    EXPECT_EQ(failureReason(c.error), c.reason);
  }
}

TEST(Files, XdgFoldersFollowTheEnvironment) {
  const auto lookup = [](std::map<std::string, std::string> values) {
    return [values](std::string_view name) -> std::optional<std::string> {
      const auto it = values.find(std::string(name));
      return it == values.end() ? std::nullopt : std::optional(it->second);
    };
  };
  EXPECT_EQ(applicationDataFolder(lookup({{"HOME", "/home/anna"}})),
            "/home/anna/.local/share/Textorra");
  // An absolute XDG folder wins over HOME, and only the program's own folder name is added to it.
  EXPECT_EQ(applicationDataFolder(lookup({{"HOME", "/h"}, {"XDG_DATA_HOME", "/data"}})),
            "/data/Textorra");
  EXPECT_EQ(applicationConfigFolder(lookup({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "relative"}})),
            "/h/.config/Textorra")
      << "relative XDG paths are ignored";
  // HOME is unset, empty or relative, and no absolute XDG path steps in. There is then nothing to
  // build an absolute path on, so both functions throw instead of returning one relative to the
  // working directory.
  for (const auto& environment : std::vector<std::map<std::string, std::string>>{
           {}, {{"HOME", ""}}, {{"HOME", "relative"}, {"XDG_DATA_HOME", "also/relative"}}}) {
    EXPECT_THROW(applicationDataFolder(lookup(environment)), NoHomeFolderError);
    EXPECT_THROW(applicationConfigFolder(lookup(environment)), NoHomeFolderError);
  }
}

}  // namespace
}  // namespace textorra::files
