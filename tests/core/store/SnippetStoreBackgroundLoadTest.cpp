/*
 * Runs a background load in two halves that the tests drive by hand: executor.runAll() reads the
 * file, then scheduler.runDue() publishes the result and calls the callback. Neither half runs by
 * itself, so a test can step into the gap and change the file, destroy the store or try a save.
 * revision() and loadedCalls show whether anything has been published at a given point.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/store/SampleSnippets.h"
#include "tests/core/store/SnippetStoreFixture.h"

namespace textorra::testing {
namespace {

class SnippetStoreBackgroundLoadTest : public SnippetStoreTest {
 protected:
  // Starts the load; true once its `loaded` has run.
  void startLoad() {
    store->loadInBackground(executor, [this] { ++loadedCalls; });
  }

  ManualExecutor executor;
  int loadedCalls = 0;
};

TEST_F(SnippetStoreBackgroundLoadTest, PublishesOnTheMainThreadWhatLoadWouldHave) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file, the first start
    std::size_t snippets;
    std::optional<int> errorLine;
    const char* errorStart;
  };
  // A null errorStart means the load must succeed. The damaged file's empty one matches any
  // message, so that case rests on its line: the value after "id" is missing on the third line,
  // hence 3.
  const std::vector<Case> cases = {
      {"first start", "", 13, std::nullopt, nullptr},
      {"good file", std::string(kGoodFile), 2, std::nullopt, nullptr},
      {"damaged file", "{\n  \"snippets\": [\n    {\"id\": }\n", 0, 3, ""},
      {"unreadable", "<folder>", 0, std::nullopt, "snippets.json konnte nicht gelesen werden: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    if (c.bytes == "<folder>") {
      fs::create_directories(file);
    } else if (!c.bytes.empty()) {
      writeFile(c.bytes);
    }
    // A new store for each case starts again at revision 0, so one case's lists and errors cannot
    // leak into the next.
    store = makeStore();
    loadedCalls = 0;
    startLoad();
    EXPECT_EQ(store->revision(), 0);
    ASSERT_EQ(executor.runAll(), 1);
    EXPECT_EQ(store->revision(), 0) << "nothing published off the main thread";
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_EQ(loadedCalls, 0);

    scheduler.runDue();
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_EQ(store->snippets().size(), c.snippets);
    if (c.errorStart == nullptr) {
      EXPECT_EQ(store->lastError(), std::nullopt);
      EXPECT_EQ(store->revision(), 1);
    } else {
      ASSERT_TRUE(store->lastError());
      EXPECT_THAT(store->lastError()->message, ::testing::StartsWith(c.errorStart));
      EXPECT_EQ(store->lastError()->line, c.errorLine);
      // A failed load still runs the callback but leaves the revision alone, as no new lists were
      // published.
      EXPECT_EQ(store->revision(), 0);
    }
    if (c.bytes.empty()) {
      EXPECT_EQ(fileBytes(), SampleSnippets::json);
      EXPECT_EQ(permsOf(file), files::kOwnerOnly);
    }
  }
}

TEST_F(SnippetStoreBackgroundLoadTest, AStoreGoneBeforeThePublishingHearsNothing) {
  writeFile(kGoodFile);
  startLoad();
  executor.runAll();
  // The result is already queued here, so the publishing step has to cope with its store being
  // gone.
  store.reset();
  scheduler.runDue();
  EXPECT_EQ(loadedCalls, 0);
}

// Watched before the load starts: a change made after the load has read the file is
// loaded after it, not lost; a reload that falls due while the load is still under way
// waits for it instead of racing it with older bytes.
TEST_F(SnippetStoreBackgroundLoadTest, ChangesWhileTheFileIsReadAreLoadedAfterIt) {
  const std::string changed = R"({"snippets": [{"id": "neu", "title": "Neu", "value": "x"}]})";
  writeFile(kGoodFile);
  store->startWatching();
  startLoad();
  executor.runAll();
  writeFile(changed);
  watcher.fire(file);
  scheduler.runDue();
  EXPECT_EQ(store->snippets().size(), 2u) << "what the load read comes first";
  scheduler.advance(SnippetStore::reloadDelaySeconds);
  ASSERT_EQ(store->snippets().size(), 1u);
  EXPECT_EQ(store->snippets().front().id, "neu");
  // One revision for the load and one for the reload that the watcher asked for.
  EXPECT_EQ(store->revision(), 2);

  store = makeStore();
  writeFile(kGoodFile);
  store->startWatching();
  startLoad();
  writeFile(changed);
  watcher.fire(file);
  scheduler.advance(SnippetStore::reloadDelaySeconds);
  EXPECT_EQ(store->revision(), 0) << "not read on the main thread beside the load";
  executor.runAll();
  scheduler.runDue();
  // The executor runs after the rewrite, so the load itself already reads the new bytes and a
  // single publication is enough.
  EXPECT_EQ(store->revision(), 1);
  ASSERT_EQ(store->snippets().size(), 1u);
  EXPECT_EQ(store->snippets().front().id, "neu");
}

TEST_F(SnippetStoreBackgroundLoadTest, ASaveBeforeTheLoadIsInIsRefusedAndTheFileKept) {
  writeFile(kGoodFile);
  startLoad();
  // Nothing has been loaded yet, so a save now would replace entries the store does not know.
  EXPECT_THROW(store->save(SnippetDocument{}), SnippetSaveError);
  executor.runAll();
  scheduler.runDue();
  EXPECT_EQ(fileBytes(), kGoodFile);
  EXPECT_EQ(store->snippets().size(), 2u);
}

}  // namespace
}  // namespace textorra::testing
