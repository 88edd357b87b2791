/*
 * Checks how a read is handed to an executor and how its result returns to the coroutine that
 * awaits it. One test steps a manual executor and scheduler to make the order visible; the other
 * uses a worker thread and the Qt event loop to show that awaiting leaves the main thread free.
 */
#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "platform/accessibility/AccessibilityReads.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "tests/platform/system/EventLoopPolling.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::platform {
namespace {

using textorra::testing::ManualExecutor;
using textorra::testing::ManualScheduler;

// The task keeps `reads` and `out` as references, so both must outlive it. `out` stays empty until
// the coroutine has resumed.
QCoro::Task<> readRole(AccessibilityReads& reads, AXElement field, std::optional<AXResult>& out) {
  auto read = reads.read([field](Accessibility& ax) { return ax.copyAttribute(field, "AXRole"); });
  out = co_await std::move(read);
}

struct ReadsOnFakes : ::testing::Test {
  FakeAccessibility ax;
  AXElement app = ax.addApplication(42);
  AXElement field = ax.add(app, {{"AXRole", std::string("AXTextField")}});
  ManualExecutor executor;
  ManualScheduler scheduler;
  // Declared last because members are initialized in order and this one is built from the three
  // before it.
  AccessibilityReads reads{ax, executor, scheduler};
};

TEST_F(ReadsOnFakes, StepsRunOnTheExecutorAndTheTaskGoesOnFromTheScheduler) {
  std::optional<AXResult> role;
  auto task = readRole(reads, field, role);
  // A QCoro task runs at once up to its first suspension, so the step is already queued.
  EXPECT_EQ(executor.pendingCount(), 1u);
  EXPECT_FALSE(role);

  executor.runAll();
  EXPECT_FALSE(role) << "the task went on off the main thread";
  scheduler.runDue();
  ASSERT_TRUE(role);
  EXPECT_EQ(role->value, AXValue(std::string("AXTextField")));
  EXPECT_TRUE(task.isReady());
}

// A read whose application waits for our main thread (as a pasting application waits for
// our clipboard) completes, because the event loop keeps running while it is awaited.
TEST(AccessibilityReads, TheEventLoopRunsWhileAReadWaits) {
  FakeAccessibility ax;
  ThreadPoolExecutor executor(1);
  QtScheduler scheduler;
  AccessibilityReads reads(ax, executor, scheduler);
  std::promise<void> servedByMainThread;

  std::optional<bool> answered;
  // A named coroutine lambda: a temporary one would be gone while its task waits.
  const auto body = [&]() -> QCoro::Task<> {
    auto read = reads.read([&](Accessibility&) {
      // The limit turns a blocked main thread into a false answer instead of a test that hangs.
      return servedByMainThread.get_future().wait_for(std::chrono::seconds(5)) ==
             std::future_status::ready;
    });
    answered = co_await std::move(read);
  };
  auto task = body();
  // Fires only from a running event loop, so the promise is kept only if awaiting does not block
  // it.
  QTimer::singleShot(0, [&] { servedByMainThread.set_value(); });

  ASSERT_TRUE(textorra::testing::runEventsUntil([&] { return answered.has_value(); }));
  EXPECT_TRUE(*answered);
}

}  // namespace
}  // namespace textorra::platform
