/*
 * Drives a snippet store's reaction to file events with time and events under the test's control,
 * so no test waits on a real clock or a real folder. Each test starts from a loaded, watched file,
 * usually rewrites it, raises events on the watcher by hand and then moves the scheduler forward,
 * since a reload runs only after a delay. Two counters tell the outcomes apart: the revision rises
 * when lists are published, the load count when the file is parsed.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/core/store/SnippetStoreFixture.h"

namespace textorra::testing {
namespace {

class SnippetStoreWatchingTest : public SnippetStoreTest {
 protected:
  void SetUp() override {
    // Loading comes before watching, so every test begins at revision 1 with one load counted; the
    // numbers expected below build on that.
    loadGood();
    store->startWatching();
  }

  // What one atomic replacement raises: the old file's watch and the folder's.
  void fireReplacementEvents() {
    watcher.fire(file);
    watcher.fire(folder);
  }
};

TEST_F(SnippetStoreWatchingTest, OwnSaveIsNotCountedAsAReload) {
  store->save(store->document());
  // Read after the save, so that only a change caused by the events can make the comparison fail.
  const auto revision = store->revision();
  fireReplacementEvents();
  scheduler.advance(SnippetStore::reloadDelaySeconds);

  EXPECT_EQ(store->revision(), revision);
  EXPECT_EQ(store->loadCount(), 1) << "the echo of the own save is not parsed";
}

TEST_F(SnippetStoreWatchingTest, OutsideChangeIsReloadedAfterTheDelay) {
  writeFile(R"({"version": 2, "snippets": [{"id": "x", "title": "X", "value": "1"}]})");
  fireReplacementEvents();
  // The two steps meet the delay from both sides: nothing at 0.14 s, the reload at 0.15 s. The two
  // events together add a single load, from 1 to 2.
  scheduler.advance(0.14);
  EXPECT_EQ(store->revision(), 1) << "not before 0.15 s";

  scheduler.advance(0.01);
  EXPECT_EQ(store->revision(), 2);
  EXPECT_EQ(store->loadCount(), 2);
  ASSERT_EQ(store->snippets().size(), 1u);
  EXPECT_EQ(store->snippets().front().id, "x");
}

TEST_F(SnippetStoreWatchingTest, AnotherFileChangingInTheFolderDoesNotReparseTheSnippets) {
  const auto revision = store->revision();
  // A full delay passes after each event, so the three are handled one by one and not merged as a
  // burst would be. The file itself is unchanged each time.
  for (int write = 0; write < 3; ++write) {
    watcher.fire(folder);
    scheduler.advance(SnippetStore::reloadDelaySeconds);
  }
  EXPECT_EQ(store->revision(), revision) << "nothing published again";
  EXPECT_EQ(store->loadCount(), 1) << "nothing parsed again";
}

TEST_F(SnippetStoreWatchingTest, OutsideChangeRightAfterAnOwnSaveIsStillNoticed) {
  store->save(store->document());
  const auto revision = store->revision();
  // This write lands before any event of the save is delivered, so one pair of events stands for
  // both. A store that simply ignored the first events after its own save would miss it.
  writeFile(R"({"snippets": []})");
  fireReplacementEvents();
  scheduler.advance(SnippetStore::reloadDelaySeconds);
  EXPECT_EQ(store->revision(), revision + 1);
  EXPECT_TRUE(store->snippets().empty());
}

TEST_F(SnippetStoreWatchingTest, BrokenOutsideChangeKeepsTheLastGoodListsUntilRepaired) {
  const auto good = store->document();
  writeFile("{\"snippets\": [");
  fireReplacementEvents();
  scheduler.advance(SnippetStore::reloadDelaySeconds);

  ASSERT_TRUE(store->lastError());
  EXPECT_EQ(store->lastError()->line, 1);
  EXPECT_EQ(store->document(), good);
  EXPECT_EQ(store->revision(), 1);
  // The document passed in is good, yet saving is refused while the file on disk cannot be read,
  // which keeps the broken outside edit from being overwritten.
  EXPECT_THROW(store->save(good), SnippetSaveError);

  writeFile(kGoodFile);
  watcher.fire(file);
  scheduler.advance(SnippetStore::reloadDelaySeconds);
  EXPECT_EQ(store->lastError(), std::nullopt);
  // The failed load published nothing, so the repair takes the revision from 1 to 2, not to 3.
  EXPECT_EQ(store->revision(), 2);
  EXPECT_NO_THROW(store->save(good));
}

TEST_F(SnippetStoreWatchingTest, SaveAfterTheReloadOfAnOutsideChangeSucceeds) {
  writeFile(R"({"version": 2, "snippets": []})");
  // The file has changed but no reload has run yet, so saving now would overwrite content the
  // store has not seen. After the reload the same call passes, with the document freshly taken
  // from the store.
  EXPECT_THROW(store->save(store->document()), SnippetSaveError);
  fireReplacementEvents();
  scheduler.advance(SnippetStore::reloadDelaySeconds);
  EXPECT_NO_THROW(store->save(store->document()));
}

TEST_F(SnippetStoreWatchingTest, TenEventsWithinATenthOfASecondGiveOneLoad) {
  writeFile(R"({"snippets": []})");
  // Ten steps of 0.01 s make 0.1 s, less than the delay of 0.15 s, so no reload can fall due
  // before the last event. File and folder take turns, five events each.
  for (int i = 0; i < 10; ++i) {
    watcher.fire(i % 2 == 0 ? file : folder);
    scheduler.advance(0.01);
  }
  // Far longer than the delay, so a second load left over from the burst would show in the counts.
  scheduler.advance(1);
  EXPECT_EQ(store->revision(), 2);
  EXPECT_EQ(store->loadCount(), 2) << "one load for the whole burst";
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(SnippetStoreWatchingTest, FileWatchIsReArmedAfterEveryReload) {
  ASSERT_EQ(watcher.armCount(file), 1u);
  for (int change = 1; change <= 2; ++change) {
    // Gives versions 3 and 4, so each round proves that its own content was read. A file replaced
    // by renaming is a new file that the old watch does not follow, hence arm counts of 2 and 3
    // with one watch active.
    writeFile("{\"snippets\": [], \"version\": " + std::to_string(change + 2) + "}");
    watcher.fire(file);
    scheduler.advance(SnippetStore::reloadDelaySeconds);
    EXPECT_EQ(store->version(), change + 2);
    EXPECT_EQ(watcher.armCount(file), 1u + change);
    EXPECT_EQ(watcher.activeWatchCount(file), 1u) << "the old watch is let go";
  }
}

TEST_F(SnippetStoreWatchingTest, FileThatCannotBeWatchedIsWatchedOnceAReloadFindsIt) {
  // The setup has already armed a watch on the file, so watching is started afresh while the file
  // refuses one.
  store->stopWatching();
  watcher.unwatchable.insert(file);
  store->startWatching();
  EXPECT_EQ(watcher.activeWatchCount(file), 0u);

  watcher.unwatchable.clear();
  writeFile(R"({"snippets": []})");
  // Only the folder can report the change here, as the file has no watch; the reload it leads to
  // arms the missing one.
  watcher.fire(folder);
  scheduler.advance(SnippetStore::reloadDelaySeconds);
  EXPECT_EQ(watcher.activeWatchCount(file), 1u);
  EXPECT_EQ(store->revision(), 2);
}

TEST_F(SnippetStoreWatchingTest, StoppingCancelsThePendingReloadAndTheWatches) {
  writeFile(R"({"snippets": []})");
  watcher.fire(file);
  // The event before this line has left a reload pending. Were it not cancelled, the following
  // second would run it and raise the revision to 2.
  store->stopWatching();
  scheduler.advance(1);
  EXPECT_EQ(store->revision(), 1);
  EXPECT_EQ(watcher.activeWatchCount(file), 0u);
  EXPECT_EQ(watcher.activeWatchCount(folder), 0u);
}

TEST_F(SnippetStoreWatchingTest, NothingHappensOnceTheStoreIsGone) {
  watcher.fire(file);
  // Destroyed between two events: the first has a reload waiting, the second arrives afterwards.
  // Neither may reach the dead store.
  store.reset();
  watcher.fire(folder);
  scheduler.advance(1);
  EXPECT_EQ(watcher.activeWatchCount(file), 0u);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace textorra::testing
