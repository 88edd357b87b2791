/*
 * Checks that the executor wrapper knows when the work passed through it has ended, whether by
 * running or by being dropped. The pool underneath runs a task when the test says so, and waiting
 * zero milliseconds turns the wait into a plain query.
 */
#include <memory>

#include <gtest/gtest.h>

#include "app/main/CountedExecutor.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

using std::chrono::milliseconds;

TEST(CountedExecutorTest, IsIdleOnceAllWorkRanOrWasDropped) {
  // Held by pointer so that the pool can be destroyed while the wrapper lives on.
  auto pool = std::make_unique<testing::ManualExecutor>();
  CountedExecutor executor(*pool);
  EXPECT_TRUE(executor.waitUntilIdle(milliseconds(0)));

  int ran = 0;
  executor.execute([&] { ++ran; });
  executor.execute([&] { ++ran; });
  EXPECT_FALSE(executor.waitUntilIdle(milliseconds(0)));
  ASSERT_TRUE(pool->runNext());
  EXPECT_FALSE(executor.waitUntilIdle(milliseconds(0))) << "one is still waiting";
  ASSERT_TRUE(pool->runNext());
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(executor.waitUntilIdle(milliseconds(0)));

  // Work a pool drops unstarted has ended too.
  executor.execute([&] { ++ran; });
  pool.reset();
  EXPECT_TRUE(executor.waitUntilIdle(milliseconds(0)));
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace textorra::app
