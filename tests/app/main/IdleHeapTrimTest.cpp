/*
 * Checks on virtual time that the trim runs once after a quiet period, that a new burst restarts
 * that period, and that destroying the object cancels a trim still due.
 */
#include <memory>

#include <gtest/gtest.h>

#include "app/main/IdleHeapTrim.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

constexpr double kQuiet = IdleHeapTrim::kQuietSeconds;

TEST(IdleHeapTrimTest, TrimsOnceWhenQuietAfterTheLastBurst) {
  testing::ManualScheduler scheduler;
  int trims = 0;
  IdleHeapTrim trim(scheduler, [&] { ++trims; });

  trim.burstEnded();
  scheduler.advance(kQuiet / 2);
  // Insertions in quick succession trim once, after the last of them.
  trim.burstEnded();
  // This is just past the full period since the first burst but about half of it since the second,
  // so nothing may run yet. The next half takes the second burst past its period.
  scheduler.advance(kQuiet / 2 + 0.01);
  EXPECT_EQ(trims, 0);
  scheduler.advance(kQuiet / 2);
  EXPECT_EQ(trims, 1);
  scheduler.advance(10 * kQuiet);
  EXPECT_EQ(trims, 1) << "idle without work: nothing to give back";

  trim.burstEnded();
  scheduler.advance(kQuiet);
  EXPECT_EQ(trims, 2);
}

TEST(IdleHeapTrimTest, TrimsNothingOnceGone) {
  testing::ManualScheduler scheduler;
  int trims = 0;
  auto trim = std::make_unique<IdleHeapTrim>(scheduler, [&] { ++trims; });
  trim->burstEnded();
  // Destroyed with a trim pending; the scheduler outlives it and must not call into it.
  trim.reset();
  scheduler.advance(2 * kQuiet);
  EXPECT_EQ(trims, 0);
}

}  // namespace
}  // namespace textorra::app
