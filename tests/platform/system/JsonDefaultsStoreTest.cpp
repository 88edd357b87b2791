/*
 * Exercises JsonDefaultsStore on real files below a temporary folder. The usual path is to change
 * values through one store, then build a second one on the same path, so that what it returns can
 * have come from the file alone. Other tests put damaged, unreadable or too deeply nested content
 * in place first and check what the store keeps, what it sets aside and under which name. The
 * fixture supplies the path and raw file access, and the nesting helpers build the same value once
 * as text and once as a DefaultsValue, so the two can be compared.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "core/files/Files.h"
#include "platform/system/linux/DefaultsJson.h"
#include "platform/system/linux/JsonDefaultsStore.h"
#include "tests/support/TempFolder.h"

namespace textorra::platform {
namespace {

DefaultsValue list(DefaultsValue::List values) {
  return DefaultsValue{std::move(values)};
}

class JsonDefaultsStoreTest : public ::testing::Test {
 protected:
  // A failed read yields a text that is not JSON, so a test that parses or compares it fails
  // instead of passing on nothing.
  std::string fileText() const { return files::readAll(file_).bytes.value_or("<missing>"); }
  // Puts bytes in place without going through the store. The folder comes first because the
  // fixture only names it. Both calls return something that is false on success, and a failed
  // ASSERT leaves this helper only, not the test that called it.
  void writeFile(std::string_view text) const {
    ASSERT_FALSE(files::createFolders(file_.parent_path()));
    ASSERT_FALSE(files::writeAtomically(file_, text, std::nullopt));
  }

  // Must stay declared before `file_`, whose initializer uses it: members are initialized in
  // declaration order.
  textorra::testing::TempFolder folder_;
  // The folder does not exist yet: the first change creates it.
  std::filesystem::path file_ = folder_ / "config" / "Textorra" / "defaults.json";
};

TEST_F(JsonDefaultsStoreTest, EveryTypeSurvivesARestart) {
  // Neighbours that plain JSON would blur stand side by side: integer 2, double 2.0 and text "2".
  // The largest integer, 9223372036854775807, has no exact double, so a detour through double
  // would change it, and JSON has no number for infinity. The data value passes its length, 6,
  // because its first byte is NUL and would otherwise end the string at once.
  const std::vector<std::pair<std::string, DefaultsValue>> values = {
      {"flag", DefaultsValue{false}},
      {"integer", DefaultsValue{std::int64_t{2}}},
      {"largest", DefaultsValue{std::numeric_limits<std::int64_t>::max()}},
      {"smallest", DefaultsValue{std::numeric_limits<std::int64_t>::min()}},
      {"whole double", DefaultsValue{2.0}},
      {"fraction", DefaultsValue{0.1}},
      {"infinite", DefaultsValue{-std::numeric_limits<double>::infinity()}},
      {"text of a number", DefaultsValue{std::string("2")}},
      {"empty text", DefaultsValue{std::string()}},
      {"umlauts", DefaultsValue{std::string("Grüße „à“ …")}},
      {"data", DefaultsValue{DefaultsData{std::string("\0\xff{\"x\"", 6)}}},
      {"empty data", DefaultsValue{DefaultsData{}}},
      {"date", DefaultsValue{DefaultsDate{789012345.678}}},
      {"ids", list({DefaultsValue{std::string("com.bitwarden.desktop")},
                    DefaultsValue{std::string("KeePassXC")}})},
      {"mixed list", list({DefaultsValue{true}, DefaultsValue{std::int64_t{-3}},
                           list({DefaultsValue{DefaultsDate{0}}})})},
      {"empty list", list({})},
  };
  {
    // The block ends this store before the next one opens, so nothing but the file links the two.
    JsonDefaultsStore store(file_);
    for (const auto& [key, value] : values) {
      store.set(key, value);
    }
  }
  const JsonDefaultsStore reopened(file_);
  for (const auto& [key, value] : values) {
    EXPECT_EQ(reopened.value(key), value) << key;
  }
  // A single entry the reader rejected would have left a copy here.
  EXPECT_FALSE(reopened.damagedFileCopy());
}

TEST_F(JsonDefaultsStoreTest, NotANumberSurvivesARestart) {
  // NaN is unequal to itself, so it cannot join the table above, which compares with ==. Each
  // temporary store is gone at the end of its statement.
  JsonDefaultsStore(file_).set("nan", DefaultsValue{std::nan("")});
  const auto value = JsonDefaultsStore(file_).value("nan");
  // Checks presence and type before the next line dereferences both.
  ASSERT_TRUE(value && value->as<double>());
  EXPECT_TRUE(std::isnan(*value->as<double>()));
}

TEST_F(JsonDefaultsStoreTest, EachValueNamesItsType) {
  JsonDefaultsStore store(file_);
  store.set("onboardingResumeStep", DefaultsValue{std::int64_t{2}});
  store.set("tavoModel", DefaultsValue{std::string("2")});
  const auto document = nlohmann::json::parse(fileText());
  // Compares the whole object, so an extra or renamed member fails too. This pins the file format:
  // files already written must stay readable.
  EXPECT_EQ(document["onboardingResumeStep"], (nlohmann::json{{"type", "integer"}, {"value", 2}}));
  EXPECT_EQ(document["tavoModel"], (nlohmann::json{{"type", "text"}, {"value", "2"}}));
}

TEST_F(JsonDefaultsStoreTest, EveryChangeReachesTheFileAtOnce) {
  JsonDefaultsStore store(file_);
  store.set("a", DefaultsValue{true});
  store.set("b", DefaultsValue{std::int64_t{1}});
  // Read by a second store while the first is still alive, so the write must happen in set() and
  // not in the destructor.
  EXPECT_EQ(JsonDefaultsStore(file_).value("b"), DefaultsValue{std::int64_t{1}});
  // The new value has another type than the old one; the type tag in the file has to change along
  // with it.
  store.set("a", DefaultsValue{std::string("replaced")});
  store.remove("b");
  const JsonDefaultsStore reopened(file_);
  EXPECT_EQ(reopened.value("a"), DefaultsValue{std::string("replaced")});
  EXPECT_FALSE(reopened.value("b"));
  // Removing a key that was never set must leave the other entries in the file intact.
  store.remove("never set");
  EXPECT_EQ(JsonDefaultsStore(file_).value("a"), DefaultsValue{std::string("replaced")});
}

// The settings name the applications the assistant is never told about: the file and the
// folder it makes are the owner's alone, whatever the umask.
TEST_F(JsonDefaultsStoreTest, FileAndFolderAreTheOwnersAlone) {
  // With umask 022 a file created with default modes would end up 0644 and a folder 0755. Setting
  // it here keeps a stricter umask in the environment from making the test pass by itself; it is
  // put back before the checks because it applies to the whole process.
  const mode_t umaskBefore = ::umask(022);
  JsonDefaultsStore(file_).set("excludedBundleIDs", DefaultsValue{std::string("x")});
  ::umask(umaskBefore);
  // Exactly 0600 for the file and, below, 0700 for the folder.
  EXPECT_EQ(std::filesystem::status(file_).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(std::filesystem::status(file_.parent_path()).permissions(),
            std::filesystem::perms::owner_all);
}

TEST_F(JsonDefaultsStoreTest, InvalidUtf8TextIsStoredAsItReadsBack) {
  JsonDefaultsStore store(file_);
  store.set("text", DefaultsValue{std::string("ab\xff")});
  // The byte FF occurs nowhere in valid UTF-8. It is replaced by U+FFFD, which is EF BF BD in
  // UTF-8.
  const DefaultsValue expected{std::string("ab\xEF\xBF\xBD")};
  // The value in memory is already the replaced one, so it does not change at the next start.
  EXPECT_EQ(store.value("text"), expected);
  EXPECT_EQ(JsonDefaultsStore(file_).value("text"), expected);
}

TEST_F(JsonDefaultsStoreTest, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  // Three ways to fail as a whole: text cut off in the middle of a value, valid JSON without keys,
  // and zero bytes, which is no JSON text either.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not JSON", "{\"tavoEnabled\": {\"type\": \"bool\", \"value\": tru"},
      {"not an object", "[1, 2]"},
      {"empty", ""},
  };
  for (const auto& [name, damaged] : cases) {
    SCOPED_TRACE(name);
    writeFile(damaged);
    {
      JsonDefaultsStore store(file_);
      EXPECT_FALSE(store.value("tavoEnabled"));
      ASSERT_TRUE(store.damagedFileCopy());
      EXPECT_EQ(store.damagedFileCopy()->filename(), "defaults.damaged.json");
      // The copy holds the damaged bytes unchanged, so nothing the user had is lost.
      EXPECT_EQ(files::readAll(*store.damagedFileCopy()).bytes, damaged);
      // False because no entry could be rescued; the partly damaged file further down gives true.
      EXPECT_FALSE(store.damagedFileLeftValues());
      // The damaged file is out of the way by now, so this write starts a new one at the original
      // path.
      store.set("tavoEnabled", DefaultsValue{false});
    }
    const JsonDefaultsStore reopened(file_);
    EXPECT_EQ(reopened.value("tavoEnabled"), DefaultsValue{false});
    EXPECT_FALSE(reopened.damagedFileCopy());
    // Without this the next case would find the name taken and get a numbered copy instead.
    std::filesystem::remove(file_.parent_path() / "defaults.damaged.json");
  }
}

// Reading failed, not parsing: the file may hold the user's settings intact.
TEST_F(JsonDefaultsStoreTest, AFileThatCannotBeReadIsNeitherMovedNorOverwritten) {
  const auto folderOfFile = file_.parent_path();
  // Neither case depends on file permissions, which would not stop root. The link to
  // /proc/self/mem opens, but reading at offset 0 fails because address 0 is not mapped.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"a folder in its place", [&] { std::filesystem::create_directories(file_); }},
      {"an input/output error", [&] { std::filesystem::create_symlink("/proc/self/mem", file_); }},
  };
  for (const auto& [name, makeUnreadable] : cases) {
    SCOPED_TRACE(name);
    // Clears the previous case. remove_all deletes a symbolic link itself and does not follow it.
    std::filesystem::remove_all(folderOfFile);
    std::filesystem::create_directories(folderOfFile);
    makeUnreadable();
    // symlink_status looks at the link, not its target, so a link replaced by a regular file would
    // show below.
    const auto before = std::filesystem::symlink_status(file_).type();
    {
      JsonDefaultsStore store(file_);
      EXPECT_FALSE(store.damagedFileCopy());
      // Both kinds of change are tried, since each of them would normally write the file.
      store.set("tavoEnabled", DefaultsValue{true});
      store.remove("other");
      EXPECT_EQ(store.value("tavoEnabled"), DefaultsValue{true}) << "kept in memory";
    }
    EXPECT_EQ(std::filesystem::symlink_status(file_).type(), before);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folderOfFile)) {
      ++entries;
    }
    // The one entry is `file_` itself; a set-aside copy or a leftover temporary file would make it
    // two.
    EXPECT_EQ(entries, 1u) << "nothing moved aside, nothing written beside it";
  }
}

TEST_F(JsonDefaultsStoreTest, ReadableValuesOfAPartlyDamagedFileAreKept) {
  // One sound entry and five that fail for different reasons: a number that is not whole, an
  // unknown tag, text that does not decode as data, a list element without a value, and a bare
  // number without a tag. One bad element discards its whole list, not just the element.
  writeFile(R"({"good": {"type": "integer", "value": 7},
                "fraction as integer": {"type": "integer", "value": 7.5},
                "unknown type": {"type": "colour", "value": "red"},
                "bad data": {"type": "data", "value": "%%%"},
                "list with a bad element": {"type": "list", "value": [{"type": "bool"}]},
                "untagged": 3})");
  const std::string original = fileText();
  {
    const JsonDefaultsStore store(file_);
    EXPECT_EQ(store.value("good"), DefaultsValue{std::int64_t{7}});
    for (const char* key : {"fraction as integer", "unknown type", "bad data",
                            "list with a bad element", "untagged"}) {
      EXPECT_FALSE(store.value(key)) << key;
    }
    ASSERT_TRUE(store.damagedFileCopy());
    EXPECT_EQ(files::readAll(*store.damagedFileCopy()).bytes, original);
    EXPECT_TRUE(store.damagedFileLeftValues());
  }
  // The file now holds what was kept and reads back cleanly.
  const JsonDefaultsStore reopened(file_);
  // No set() was called on the store above, so opening the damaged file was enough to rewrite it.
  EXPECT_EQ(reopened.value("good"), DefaultsValue{std::int64_t{7}});
  // Were the bad entries still there, each start would set aside another copy.
  EXPECT_FALSE(reopened.damagedFileCopy());
}

// `lists` lists inside each other around `true`, in the file's form.
std::string nestedListsInFile(std::size_t lists) {
  std::string text;
  // One list gives {"type": "list", "value": [{"type": "bool", "value": true}]}, so each list adds
  // two JSON levels, an object and an array. Built in loops, so a million lists need no deep call
  // stack here.
  for (std::size_t i = 0; i < lists; ++i) {
    text += R"({"type": "list", "value": [)";
  }
  text += R"({"type": "bool", "value": true})";
  for (std::size_t i = 0; i < lists; ++i) {
    text += "]}";
  }
  return text;
}

// Builds from the inside out: 0 gives plain `true`, 2 gives a list holding a list holding `true`.
// Must match nestedListsInFile() for the same count.
DefaultsValue nestedLists(std::size_t lists) {
  DefaultsValue value{true};
  for (std::size_t i = 0; i < lists; ++i) {
    value = list({std::move(value)});
  }
  return value;
}

// A file nested deeper than its values may nest lists is not read at all: it is set aside as
// a file that is not JSON is, before its tree is built.
TEST_F(JsonDefaultsStoreTest, AFileNestedBeyondTheBoundIsMovedAside) {
  // "good" stands before the nested entry, so its absence later shows that the file is refused as
  // a whole and not read up to the deep part.
  const auto fileWith = [](std::size_t lists) {
    return R"({"good": {"type": "integer", "value": 7}, "nested": )" + nestedListsInFile(lists) +
           "}";
  };
  // Exactly at the bound, still accepted with nothing set aside.
  writeFile(fileWith(kDeepestListNesting));
  {
    const JsonDefaultsStore store(file_);
    EXPECT_EQ(store.value("nested"), nestedLists(kDeepestListNesting));
    EXPECT_EQ(store.value("good"), DefaultsValue{std::int64_t{7}});
    EXPECT_FALSE(store.damagedFileCopy());
  }

  // One past the bound pins the exact limit. The large counts would exhaust the stack of a reader
  // that recursed once per level.
  for (const std::size_t lists :
       {kDeepestListNesting + 1, std::size_t{10'000}, std::size_t{1'000'000}}) {
    SCOPED_TRACE(lists);
    const std::string original = fileWith(lists);
    writeFile(original);
    {
      const JsonDefaultsStore store(file_);
      EXPECT_FALSE(store.value("nested"));
      EXPECT_FALSE(store.value("good"));
      ASSERT_TRUE(store.damagedFileCopy());
      EXPECT_EQ(files::readAll(*store.damagedFileCopy()).bytes, original);
    }
    // The next start finds nothing damaged at the original path, so the file is set aside once
    // only.
    EXPECT_FALSE(JsonDefaultsStore(file_).damagedFileCopy());
    std::filesystem::remove(file_.parent_path() / "defaults.damaged.json");
  }
}

TEST(DefaultsJson, ReadsListsNestedUpToTheBound) {
  nlohmann::json encoded = encodeDefaultsValue(nestedLists(kDeepestListNesting));
  EXPECT_EQ(decodeDefaultsValue(encoded), nestedLists(kDeepestListNesting));
  // The outermost list is put together by hand around a value already at the bound, so one list
  // too many reaches the decoder without the encoder having to handle it.
  encoded = nlohmann::json{{"type", "list"}, {"value", nlohmann::json::array()}};
  encoded["value"].push_back(encodeDefaultsValue(nestedLists(kDeepestListNesting)));
  EXPECT_FALSE(decodeDefaultsValue(encoded));
}

TEST_F(JsonDefaultsStoreTest, AnEarlierDamagedCopyIsNeverReplaced) {
  writeFile("first");
  // Opening is enough to move "first" aside, which frees the path for the second damaged file.
  JsonDefaultsStore first(file_);
  writeFile("second");
  JsonDefaultsStore second(file_);
  ASSERT_TRUE(second.damagedFileCopy());
  // The plain name is taken by now, so the copy gets a number, starting at 2.
  EXPECT_EQ(second.damagedFileCopy()->filename(), "defaults.damaged-2.json");
  EXPECT_EQ(files::readAll(file_.parent_path() / "defaults.damaged.json").bytes, "first");
  EXPECT_EQ(files::readAll(*second.damagedFileCopy()).bytes, "second");
}

TEST_F(JsonDefaultsStoreTest, AFailedWriteKeepsTheValueAndIsRetried) {
  // A file where the folder should be: nothing can be written below it.
  ASSERT_FALSE(files::writeAtomically(folder_ / "config", "in the way", std::nullopt));
  // Opening must cope with a path whose parent is a regular file.
  JsonDefaultsStore store(file_);
  store.set("a", DefaultsValue{true});
  EXPECT_EQ(store.value("a"), DefaultsValue{true});

  // Clears the obstacle, so the folder can be created at the next attempt.
  std::filesystem::remove(folder_ / "config");
  store.set("a", DefaultsValue{true});  // the same value, but the file does not hold it yet
  // A store that skips unchanged values has to know that its last write failed; otherwise the file
  // would still be missing here.
  EXPECT_EQ(JsonDefaultsStore(file_).value("a"), DefaultsValue{true});
}

}  // namespace
}  // namespace textorra::platform
