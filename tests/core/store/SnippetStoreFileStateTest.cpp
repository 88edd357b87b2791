/*
 * Checks how the store tells that a file is no longer the one it loaded: by a fingerprint of the
 * bytes and by a stamp of the file's metadata. A stamp is trusted only once its times lie far
 * enough behind the clock, and the last test shows why, with a rewrite that follows a load at
 * once.
 */
#include <ctime>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/files/Files.h"
#include "core/store/SnippetStoreFileState.h"
#include "tests/core/store/SnippetStoreFixture.h"

namespace textorra::testing {
namespace {

TEST(ContentFingerprint, TellsApartWhatASaveMustNotOverwrite) {
  const std::string file(300'000, 'a');
  std::string oneByte = file;
  // A change in the middle would slip past a fingerprint taken from the ends alone. The added zero
  // byte below would slip past one that treats the content as a C string.
  oneByte[150'000] = 'b';
  std::string swapped = file;
  swapped[0] = 'b';
  swapped[1] = 'a';
  std::string longer = file + '\0';

  EXPECT_EQ(ContentFingerprint::of(file), ContentFingerprint::of(std::string(file)));
  for (const std::string* other : {&oneByte, &swapped, &longer}) {
    EXPECT_NE(ContentFingerprint::of(file), ContentFingerprint::of(*other));
  }
  EXPECT_NE(ContentFingerprint::of(""), ContentFingerprint::of(std::string(1, '\0')));
}

TEST(FileStamp, IsSettledOnlyWhenItsTimesAreWellBehindTheClock) {
  struct Case {
    std::time_t modified;
    std::time_t changed;
    std::time_t now;
    bool settled;
  };
  // The later of the two times must be more than two seconds old: 103 - 100 = 3 is settled, 102 -
  // 100 = 2 is not. In the fourth row the modification is 4 seconds old, but the status change
  // only 2.
  const Case cases[] = {
      {100, 100, 103, true},  {100, 100, 102, false},  // a coarse tick may span two seconds
      {100, 100, 100, false}, {100, 102, 104, false},  // the status changed later
      {100, 100, 90, false},                           // a clock behind the file's times
  };
  for (const Case& c : cases) {
    FileStamp stamp;
    stamp.modified.tv_sec = c.modified;
    stamp.changed.tv_sec = c.changed;
    std::timespec now{};
    now.tv_sec = c.now;
    EXPECT_EQ(stamp.settledAt(now), c.settled) << c.modified << " " << c.changed << " " << c.now;
  }
}

TEST_F(SnippetStoreTest, StampFollowsEveryWayAFileChanges) {
  writeFile(kGoodFile);
  const auto first = FileStamp::of(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(FileStamp::of(file), first);

  writeFile(kGoodFile);  // replaced: another file under the name
  const auto replaced = FileStamp::of(file);
  EXPECT_NE(replaced, first);

  std::ofstream(file, std::ios::app) << ' ';  // grown in place
  EXPECT_NE(FileStamp::of(file), replaced);

  fs::remove(file);
  EXPECT_EQ(FileStamp::of(file), std::nullopt);
}

TEST_F(SnippetStoreTest, FileRewrittenInPlaceRightAfterALoadIsLoadedAgain) {
  loadGood();
  // Same length, same file: only the times can tell, and they may not have moved yet.
  std::string rewritten(kGoodFile);
  // Both words have five letters, and truncating keeps the same file under the name, so neither
  // size nor identity gives the rewrite away.
  rewritten.replace(rewritten.find("hallo"), 5, "HALLO");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << rewritten;

  store->load();

  ASSERT_EQ(store->snippets().size(), 2u);
  EXPECT_EQ(store->snippets().back().value, "HALLO");
  EXPECT_EQ(store->revision(), 2);
}

}  // namespace
}  // namespace textorra::testing
