#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files/Files.h"
#include "tests/support/TempFolder.h"

namespace textorra::files {
namespace {

using testing::TempFolder;

fs::perms permsOf(const fs::path& path) {
  return fs::status(path).permissions() & fs::perms::mask;
}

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

  ASSERT_FALSE(writeAtomically(path, "new content", kOwnerOnly));
  EXPECT_EQ(readAll(path).bytes, "new content");
  EXPECT_EQ(permsOf(path), kOwnerOnly);
  EXPECT_EQ(entryCount(folder.path()), 1u) << "no temporary file is left behind";
}

TEST(Files, FailedAtomicWriteKeepsTheOldFile) {
  TempFolder folder;
  const auto path = folder / "data";
  ASSERT_FALSE(writeAtomically(path, "keep me", kOwnerOnly));
  // A folder standing at the target name makes the rename fail after the write.
  const auto blocked = folder / "blocked";
  fs::create_directory(blocked);
  fs::create_directory(blocked / "child");
  EXPECT_TRUE(writeAtomically(blocked, "x", kOwnerOnly));
  EXPECT_EQ(readAll(path).bytes, "keep me");
  EXPECT_EQ(entryCount(folder.path()), 2u);
  EXPECT_TRUE(writeAtomically(folder / "missing-folder" / "f", "x", std::nullopt));
}

TEST(Files, ExclusiveCreateNeverReplaces) {
  TempFolder folder;
  const auto path = folder / "snippets.v1-backup.json";
  ASSERT_FALSE(createExclusively(path, "first", kOwnerOnly));
  EXPECT_EQ(permsOf(path), kOwnerOnly);
  EXPECT_EQ(createExclusively(path, "second", kOwnerOnly), std::errc::file_exists);
  EXPECT_EQ(readAll(path).bytes, "first");
}

TEST(Files, ReadAllReportsMissingFiles) {
  TempFolder folder;
  const auto result = readAll(folder / "absent");
  EXPECT_FALSE(result.bytes);
  EXPECT_EQ(result.error, std::errc::no_such_file_or_directory);
  ASSERT_FALSE(createFolders(folder / "a" / "b"));
  EXPECT_FALSE(createFolders(folder / "a" / "b"));
  EXPECT_TRUE(fs::is_directory(folder / "a" / "b"));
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
  EXPECT_EQ(applicationDataFolder(lookup({{"HOME", "/h"}, {"XDG_DATA_HOME", "/data"}})),
            "/data/Textorra");
  EXPECT_EQ(applicationConfigFolder(lookup({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "relative"}})),
            "/h/.config/Textorra")
      << "relative XDG paths are ignored";
  EXPECT_EQ(applicationConfigFolder(lookup({})), "");
}

}  // namespace
}  // namespace textorra::files
