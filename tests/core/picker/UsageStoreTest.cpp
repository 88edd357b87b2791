/*
 * Checks a store that keeps a count and the time of the last use for each id in a JSON file.
 * Construction reads the file and sets a damaged one aside; record updates one entry from the
 * clock and writes the entries back. Some tests open a second store on the same path to see what
 * reached the file.
 */
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "core/picker/UsageStore.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before a store opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class UsageStoreTest : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  // Built from folder, which therefore has to be declared first. "Textorra" does not exist yet:
  // the store creates it at the first use unless a test did so before.
  fs::path file = folder / "Textorra" / "usage.json";
  testing::ManualScheduler scheduler;
  // This start time fits a double exactly, so it can be compared for equality with the JSON text.
  testing::ManualClock clock{scheduler, 700'000'000.5};
};

TEST_F(UsageStoreTest, MissingFileStartsEmptyAndTheFirstUseCreatesFolderAndFile) {
  UsageStore store(file, clock);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_FALSE(fs::exists(file.parent_path()));

  store.record("iban");
  const std::map<std::string, UsageEntry> expected = {{"iban", {1, 700'000'000.5}}};
  EXPECT_EQ(store.entries(), expected);
  EXPECT_EQ(nlohmann::json::parse(readFile(file)),
            nlohmann::json::parse(R"({"iban":{"count":1,"lastUsed":700000000.5}})"));
  EXPECT_EQ(readFile(file).find('\n'), std::string::npos);
}

TEST_F(UsageStoreTest, RepeatedUsesCountAndKeepTheLastTime) {
  UsageStore store(file, clock);
  for (double time : {10.0, 20.0, 30.25}) {
    clock.set(time);
    store.record("iban");
  }
  EXPECT_EQ(store.entries().at("iban"), (UsageEntry{3, 30.25}));
}

TEST_F(UsageStoreTest, FractionalTimesSurviveTheRoundTrip) {
  // These are compared for equality after reading back, so the file must hold enough digits for a
  // value such as 1/3 to return as the same double.
  const std::vector<double> times = {0, 0.1, 1.0 / 3.0, 700'000'000.123456789, -5.5};
  {
    UsageStore store(file, clock);
    for (std::size_t index = 0; index < times.size(); ++index) {
      clock.set(times[index]);
      store.record("s" + std::to_string(index));
    }
  }
  const UsageStore reread(file, clock);
  ASSERT_EQ(reread.entries().size(), times.size());
  for (std::size_t index = 0; index < times.size(); ++index) {
    EXPECT_EQ(reread.entries().at("s" + std::to_string(index)).lastUsed, times[index]);
  }
}

TEST_F(UsageStoreTest, DamagedFilesAreSetAsideAndTheNextUseStartsAfresh) {
  // A single bad entry condemns the whole file: in the sixth sample "a" is complete and is still
  // lost along with "b". The huge count does not fit 64 bits, and the last sample is not valid
  // UTF-8.
  const std::vector<std::string> damaged = {
      R"({"a":{"count":1}})",
      R"({"a":{"count":1.5,"lastUsed":3}})",
      R"({"a":{"count":"1","lastUsed":3}})",
      R"({"a":{"count":1,"lastUsed":"3"}})",
      R"({"a":{"count":1,"lastUsed":null}})",
      R"({"a":{"count":1,"lastUsed":3},"b":{"lastUsed":3}})",
      R"({"a":[1,3]})",
      R"([{"count":1,"lastUsed":3}])",
      R"({"a":{"count":99999999999999999999,"lastUsed":3}})",
      "not json",
      "",
      "{\"a\xff\":{\"count\":1,\"lastUsed\":3}}",
  };
  const fs::path aside = file.parent_path() / "usage.damaged.json";
  fs::create_directories(file.parent_path());
  for (const std::string& bytes : damaged) {
    writeFile(file, bytes);
    // Opening alone sets the file aside; no use has to be recorded first.
    UsageStore store(file, clock);
    EXPECT_TRUE(store.entries().empty()) << bytes;
    EXPECT_FALSE(fs::exists(file)) << bytes;
    EXPECT_EQ(readFile(aside), bytes);

    store.record("iban");
    EXPECT_EQ(nlohmann::json::parse(readFile(file)),
              nlohmann::json::parse(R"({"iban":{"count":1,"lastUsed":700000000.5}})"));
    EXPECT_EQ(readFile(aside), bytes) << "the damaged copy stays as it was";
    // With this copy still there, the next sample would be set aside as usage.damaged-2.json.
    fs::remove(aside);
  }
}

TEST_F(UsageStoreTest, AnEarlierDamagedCopyIsNeverReplaced) {
  fs::create_directories(file.parent_path());
  for (const char* bytes : {"first", "second", "third"}) {
    writeFile(file, bytes);
    const UsageStore store(file, clock);
  }
  EXPECT_EQ(readFile(file.parent_path() / "usage.damaged.json"), "first");
  EXPECT_EQ(readFile(file.parent_path() / "usage.damaged-2.json"), "second");
  EXPECT_EQ(readFile(file.parent_path() / "usage.damaged-3.json"), "third");
}

TEST_F(UsageStoreTest, ExtraKeysAreReadAndDroppedAtTheNextWrite) {
  fs::create_directories(file.parent_path());
  writeFile(file, R"({"old":{"count":4,"lastUsed":0,"note":"x"},"a":{"count":2,"lastUsed":1}})");
  UsageStore store(file, clock);
  const std::map<std::string, UsageEntry> expected = {{"old", {4, 0}}, {"a", {2, 1}}};
  EXPECT_EQ(store.entries(), expected);

  store.record("new");
  // Both sides are parsed, so key order and spacing do not matter, but a leftover "note" would
  // fail the comparison.
  EXPECT_EQ(nlohmann::json::parse(readFile(file)), nlohmann::json::parse(R"({
      "old":{"count":4,"lastUsed":0.0},
      "a":{"count":2,"lastUsed":1.0},
      "new":{"count":1,"lastUsed":700000000.5}})"));
}

TEST_F(UsageStoreTest, CountStopsAtTheLargestInteger) {
  const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  fs::create_directories(file.parent_path());
  writeFile(file, R"({"a":{"count":)" + std::to_string(largest) + R"(,"lastUsed":1}})");
  UsageStore store(file, clock);
  // One more would overflow, so the count stays where it is while the time still moves on.
  store.record("a");
  EXPECT_EQ(store.entries().at("a"), (UsageEntry{largest, 700'000'000.5}));
  EXPECT_EQ(UsageStore(file, clock).entries().at("a").count, largest);
}

TEST_F(UsageStoreTest, FailuresToWriteAreSilentAndTheUseStillCounts) {
  // The folder cannot be created: a file stands where it should be.
  writeFile(folder / "Textorra", "in the way");
  UsageStore blocked(file, clock);
  blocked.record("a");
  EXPECT_EQ(blocked.entries().at("a").count, 1);

  // The file cannot be replaced: it is a folder.
  const fs::path folderInstead = folder / "other" / "usage.json";
  // This makes usage.json itself a folder. It is still one at the end, so the store neither
  // replaces it nor sets it aside.
  fs::create_directories(folderInstead);
  UsageStore unwritable(folderInstead, clock);
  unwritable.record("a");
  unwritable.record("a");
  EXPECT_EQ(unwritable.entries().at("a").count, 2);
  EXPECT_TRUE(fs::is_directory(folderInstead));
}

// The ids are the entries' titles made into slugs: nobody else reads them, whatever the
// umask.
TEST_F(UsageStoreTest, FileAndFolderAreTheOwnersAlone) {
  // A umask of 0 takes no permission bits away, so the store itself has to ask for owner-only
  // modes. The second use writes to a file that already exists, and the mode must hold there too.
  const mode_t umaskBefore = ::umask(0);
  UsageStore store(file, clock);
  store.record("steuernummer-privat");
  store.record("steuernummer-privat");
  ::umask(umaskBefore);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(file.parent_path()).permissions(), fs::perms::owner_all);
}

TEST(UsageStoreLocationTest, LivesBesideTheSnippetFile) {
  const char* previous = std::getenv("XDG_DATA_HOME");
  // setenv may change or free the text that getenv points to, so it is copied first. Afterwards
  // previous only tells a set variable from an unset one.
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_DATA_HOME", "/tmp/textorra-data", 1);
  EXPECT_EQ(UsageStore::defaultURL(), fs::path("/tmp/textorra-data/Textorra/usage.json"));
  if (previous) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace textorra
