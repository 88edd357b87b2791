/*
 * Tests the inotify watcher with real changes in a temporary folder. Callbacks arrive through the
 * event loop, so a test changes something and then runs events until its counter moves. That
 * nothing was reported cannot be waited for; waitForSentinel settles it by causing a later event
 * and waiting for that one.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/files/Files.h"
#include "platform/system/linux/InotifyFileWatcher.h"
#include "tests/platform/system/EventLoopPolling.h"
#include "tests/support/TempFolder.h"

namespace textorra::platform {
namespace {

using textorra::testing::runEventsUntil;
using Target = FileWatcher::Target;

class InotifyFileWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result counts as true on failure, so ASSERT_FALSE demands a successful write.
    ASSERT_FALSE(files::writeAtomically(file_, "[]", std::nullopt));
    ASSERT_FALSE(files::writeAtomically(sentinel_, "", std::nullopt));
  }

  // Events of one inotify instance arrive in order: once the sentinel's change is
  // reported, any earlier event would have been too.
  void waitForSentinel() {
    bool seen = false;
    // Declared after seen, so the watch is gone before the variable its callback writes to.
    auto watch = watcher_.watch(sentinel_, Target::file, [&] { seen = true; });
    ASSERT_NE(watch, nullptr);
    std::ofstream(sentinel_, std::ios::app) << "x";
    ASSERT_TRUE(runEventsUntil([&] { return seen; }));
  }

  textorra::testing::TempFolder folder_;
  std::filesystem::path file_ = folder_ / "snippets.json";
  std::filesystem::path sentinel_ = folder_ / "sentinel";
  InotifyFileWatcher watcher_;
};

TEST_F(InotifyFileWatcherTest, ACallerThatReArmsSeesEveryAtomicReplacement) {
  int events = 0;
  std::unique_ptr<WatchHandle> watch;
  // Assigning to watch inside the callback destroys the very handle whose callback is running, so
  // the watcher has to allow that. A std::function is used because the lambda calls itself by
  // name.
  std::function<void()> arm = [&] {
    watch = watcher_.watch(file_, Target::file, [&] {
      ++events;
      arm();  // the old watch followed the replaced file; this one watches the new file
    });
  };
  arm();
  ASSERT_NE(watch, nullptr);

  ASSERT_FALSE(files::writeAtomically(file_, "[1]", std::nullopt));
  ASSERT_TRUE(runEventsUntil([&] { return events >= 1; }));
  // One replacement may be reported more than once, so the second wait starts from the count
  // reached, not from a fixed number.
  const int afterFirst = events;
  ASSERT_FALSE(files::writeAtomically(file_, "[1,2]", std::nullopt));
  ASSERT_TRUE(runEventsUntil([&] { return events > afterFirst; }));
  ASSERT_NE(watch, nullptr);
}

TEST_F(InotifyFileWatcherTest, AFileWatchSeesWritesInPlaceAndRemoval) {
  int events = 0;
  const auto watch = watcher_.watch(file_, Target::file, [&] { ++events; });
  ASSERT_NE(watch, nullptr);
  std::ofstream(file_, std::ios::app) << "more";
  // The count must be exact: one event for the append and one more for the removal. If it went
  // past the number between two checks, the wait would run out.
  ASSERT_TRUE(runEventsUntil([&] { return events == 1; }));
  std::filesystem::remove(file_);
  ASSERT_TRUE(runEventsUntil([&] { return events == 2; }));
}

TEST_F(InotifyFileWatcherTest, AFolderWatchSeesEntriesCreatedRenamedAndRemoved) {
  int events = 0;
  const auto watch = watcher_.watch(folder_.path(), Target::folder, [&] { ++events; });
  ASSERT_NE(watch, nullptr);
  // The order matters: the rename needs the created file, and the removal needs the renamed one.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"create", [&] { std::ofstream(folder_ / "new") << "x"; }},
      {"rename", [&] { std::filesystem::rename(folder_ / "new", folder_ / "renamed"); }},
      {"remove", [&] { std::filesystem::remove(folder_ / "renamed"); }},
      {"replace", [&] { ASSERT_FALSE(files::writeAtomically(file_, "[3]", std::nullopt)); }},
  };
  for (const auto& [name, change] : changes) {
    const int before = events;
    change();
    EXPECT_TRUE(runEventsUntil([&] { return events > before; })) << name;
  }
}

TEST_F(InotifyFileWatcherTest, WhatCannotBeWatchedGivesNoHandle) {
  EXPECT_EQ(watcher_.watch(folder_ / "missing", Target::file, [] {}), nullptr);
  EXPECT_EQ(watcher_.watch(folder_ / "missing", Target::folder, [] {}), nullptr);
  // The file exists but is not a folder, so the kind of target is checked too.
  EXPECT_EQ(watcher_.watch(file_, Target::folder, [] {}), nullptr);
}

TEST_F(InotifyFileWatcherTest, ADroppedHandleHearsNothingWhileAnotherWatchGoesOn) {
  int dropped = 0;
  int kept = 0;
  // Within one instance inotify gives both watches of a file the same descriptor. Dropping the
  // first handle must therefore not remove the kernel's watch while the second still needs it.
  auto first = watcher_.watch(file_, Target::file, [&] { ++dropped; });
  const auto second = watcher_.watch(file_, Target::file, [&] { ++kept; });
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first.reset();
  std::ofstream(file_, std::ios::app) << "more";
  ASSERT_TRUE(runEventsUntil([&] { return kept == 1; }));
  // The kept watch may be told before the dropped one would be, so its count alone proves nothing
  // about the other.
  waitForSentinel();
  EXPECT_EQ(dropped, 0);
}

TEST_F(InotifyFileWatcherTest, HandlesMayOutliveTheWatcher) {
  auto watcher = std::make_unique<InotifyFileWatcher>();
  auto watch = watcher->watch(file_, Target::file, [] {});
  ASSERT_NE(watch, nullptr);
  // The handle goes last and must not reach into the destroyed watcher. There is nothing to
  // compare; the test passes by getting to its end.
  watcher.reset();
  watch.reset();
}

}  // namespace
}  // namespace textorra::platform
