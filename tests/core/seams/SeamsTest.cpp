#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::testing {
namespace {

TEST(ManualScheduler, RunsDueWorkInOrderIncludingWorkScheduledWhileAdvancing) {
  ManualScheduler scheduler;
  std::vector<std::string> log;
  scheduler.schedule(0.3, [&] { log.push_back("c@0.3"); });
  // Runs at 0.1, so its delays count from there: b falls due at 0.2, still inside the advance to
  // 0.35, and the other at 0.6, after it.
  scheduler.schedule(0.1, [&] {
    log.push_back("a@0.1");
    scheduler.schedule(0.1, [&] { log.push_back("b@0.2"); });
    scheduler.schedule(0.5, [&] { log.push_back("late@0.6"); });
  });
  scheduler.post([&] { log.push_back("posted"); });
  auto cancelled = scheduler.schedule(0.2, [&] { log.push_back("cancelled"); });
  // Due at the same time as c; equal times run in the order they were scheduled.
  scheduler.schedule(0.3, [&] { log.push_back("d@0.3"); });
  cancelled.cancel();

  EXPECT_TRUE(log.empty()) << "nothing runs before time moves";
  scheduler.advance(0.35);
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "a@0.1", "b@0.2", "c@0.3", "d@0.3"}));
  EXPECT_DOUBLE_EQ(scheduler.now(), 0.35);
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  EXPECT_EQ(scheduler.runUntilIdle(), 1);
  EXPECT_DOUBLE_EQ(scheduler.now(), 0.6);
}

TEST(ManualClock, ReadsTheSchedulersVirtualTime) {
  ManualScheduler scheduler;
  scheduler.advance(2);
  // The scheduler already stands at 2, and the clock reads 1000 at that point, so a timer 0.5
  // later sees 1000.5.
  ManualClock clock(scheduler, 1000);
  std::vector<double> seenAt;
  scheduler.schedule(0.5, [&] { seenAt.push_back(clock.now()); });
  scheduler.schedule(1.5, [&] { seenAt.push_back(clock.now()); });

  clock.advance(1);  // through the clock: the timer at 0.5 runs on the way
  EXPECT_EQ(seenAt, std::vector<double>{1000.5});
  EXPECT_DOUBLE_EQ(clock.now(), 1001);
  clock.set(50);  // a jump of the wall clock moves no timer
  EXPECT_EQ(scheduler.pendingCount(), 1u);
  // Brings the second timer to its due time, 1.5 after it was scheduled; the clock has moved 0.5
  // on from the 50 just set.
  scheduler.advance(0.5);
  EXPECT_EQ(seenAt, (std::vector<double>{1000.5, 50.5}));
}

TEST(ManualExecutor, RunsQueuedWorkOnDemand) {
  ManualExecutor executor;
  int ran = 0;
  executor.execute([&] { ++ran; });
  executor.execute([&] { ran += 10; });
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(executor.runNext());
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(executor.runAll(), 1);
  EXPECT_FALSE(executor.runNext());
}

TEST(Fakes, FileWatcherStopsWithItsHandle) {
  FakeFileWatcher watcher;
  int events = 0;
  auto handle = watcher.watch("/f", FileWatcher::Target::file, [&] { ++events; });
  watcher.fire("/f");
  watcher.fire("/other");
  // Giving up the handle ends the watch, so of the three fires only the first one counts.
  handle.reset();
  watcher.fire("/f");
  EXPECT_EQ(events, 1);
  watcher.unwatchable.insert("/gone");
  EXPECT_EQ(watcher.watch("/gone", FileWatcher::Target::file, [] {}), nullptr);
}

TEST(Fakes, UuidsAreVersion4AndDistinct) {
  CountingRandomSource random;
  const Uuid first = Uuid::random(random);
  const Uuid second = Uuid::random(random);
  EXPECT_NE(first, second);
  // The bytes count up from 00 to 0F, apart from the version bits, which turn 06 into 46, and the
  // variant bits, which turn 08 into 88.
  EXPECT_EQ(first.string(), "00010203-0405-4607-8809-0A0B0C0D0E0F");
}

}  // namespace
}  // namespace textorra::testing
