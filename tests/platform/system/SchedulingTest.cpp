/*
 * Checks the scheduler that runs work on the main thread, the thread pool that runs it elsewhere,
 * and pause(), which suspends a coroutine on a scheduler. With QtScheduler nothing runs until the
 * test turns the event loop through runEventsUntil(), so tests queue first and poll afterwards.
 * The pool tests use latches instead, since destroying the pool does not wait for running work.
 * Most pause tests advance a ManualScheduler by hand and so need no real time; the last one uses
 * the real event loop.
 */
#include <QCoroTask>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <latch>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/system/Pause.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "tests/platform/system/EventLoopPolling.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::platform {
namespace {

using ::testing::ElementsAre;
using textorra::testing::runEventsUntil;
using Clock = std::chrono::steady_clock;

// Needs a QCoreApplication. Its result is added to counters as 0 or 1.
bool onMainThread() {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(QtSchedulerTest, PostedWorkRunsLaterInOrder) {
  QtScheduler scheduler;
  std::vector<int> ran;
  scheduler.post([&] { ran.push_back(1); });
  // A delay of zero, and even a negative one, queues behind work already posted and does not jump
  // ahead.
  scheduler.schedule(0, [&] { ran.push_back(2); });
  scheduler.schedule(-1, [&] { ran.push_back(3); });
  // Nothing runs inside post() or schedule() themselves, so callers are not re-entered.
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(runEventsUntil([&] { return ran.size() == 3; }));
  EXPECT_THAT(ran, ElementsAre(1, 2, 3));
}

TEST(QtSchedulerTest, WorkFromOtherThreadsRunsOnTheMainThreadAfterItsDelay) {
  QtScheduler scheduler;
  std::atomic<int> onMain = 0;
  std::atomic<int> ran = 0;
  Clock::time_point scheduledAt;
  Clock::time_point delayedRanAt;
  std::thread other([&] {
    scheduler.post([&] {
      onMain += onMainThread();
      ++ran;
    });
    // Taken before schedule(), so the measured time includes the whole delay and cannot come out
    // short.
    scheduledAt = Clock::now();
    scheduler.schedule(0.05, [&] {
      delayedRanAt = Clock::now();
      onMain += onMainThread();
      ++ran;
    });
  });
  // The thread is gone before any of its work runs, so the work must not depend on it. The join
  // also makes `scheduledAt`, which is not atomic, readable here.
  other.join();
  ASSERT_TRUE(runEventsUntil([&] { return ran == 2; }));
  EXPECT_EQ(onMain, 2);
  EXPECT_GE(delayedRanAt - scheduledAt, std::chrono::milliseconds(50));
}

TEST(QtSchedulerTest, CancelledWorkNeverRuns) {
  QtScheduler scheduler;
  bool cancelledRan = false;
  bool laterRan = false;
  // Cancelled before the event loop had a chance to run it.
  scheduler.post([&] { cancelledRan = true; }).cancel();
  const ScheduledWork delayed = scheduler.schedule(0.01, [&] { cancelledRan = true; });
  // Cancelling works from another thread too; the join makes sure it has happened before events
  // are processed.
  std::thread([delayed] { delayed.cancel(); }).join();
  // Due at 30 ms against 10 ms for the cancelled work: once this has run, the other would have had
  // its turn.
  scheduler.schedule(0.03, [&] { laterRan = true; });
  ASSERT_TRUE(runEventsUntil([&] { return laterRan; }));
  EXPECT_FALSE(cancelledRan);
}

TEST(ThreadPoolExecutorTest, RunsWorkAwayFromTheMainThread) {
  std::atomic<int> onMain = 0;
  std::latch done(20);
  ThreadPoolExecutor executor(2);
  for (int i = 0; i < 20; ++i) {
    executor.execute([&] {
      onMain += onMainThread();
      std::this_thread::yield();
      done.count_down();
    });
  }
  // Must come before the end of the test: the tasks refer to its locals, and the executor's
  // destructor would not wait for them.
  done.wait();
  EXPECT_EQ(onMain, 0);
}

// Quitting while background work hangs: the executor goes at once, the work that never
// started is dropped with it, and the hanging work ends on its own later.
TEST(ThreadPoolExecutorTest, DestroyingItAbandonsUnfinishedWorkWithoutWaiting) {
  std::promise<void> release;
  std::latch hangs(1);
  std::latch ended(1);
  // Shows whether the queued task still exists: its captured copy raises the use count to 2, and
  // dropping the task brings it back to 1.
  auto neverStarted = std::make_shared<int>(0);
  {
    // A single worker, so the first task blocks it and the second cannot start.
    ThreadPoolExecutor executor(1);
    // The future is captured by value, so the task keeps what it waits on after the executor has
    // gone.
    executor.execute([&, held = release.get_future().share()] {
      hangs.count_down();
      held.wait();
      ended.count_down();
    });
    executor.execute([neverStarted] { ++*neverStarted; });
    // Without this the first task might still be queued when the executor goes; it would be
    // dropped as well, and the wait for `ended` would never return.
    hangs.wait();
  }
  EXPECT_EQ(neverStarted.use_count(), 1) << "unstarted work is dropped with the executor";
  release.set_value();
  // The released task still uses locals of this test, so they must outlive its last step.
  ended.wait();
  EXPECT_EQ(*neverStarted, 0);
}

TEST(ThreadPoolExecutorDeathTest, TheProcessExitsCleanlyWhileAbandonedWorkStillHangs) {
  // The block runs in a child process, so its exit does not end the test program. Exit code 0
  // shows that the process's normal shutdown gets through while a worker is still blocked.
  EXPECT_EXIT(
      {
        auto never = std::make_shared<std::promise<void>>();
        std::latch hangs(1);
        {
          ThreadPoolExecutor executor(1);
          executor.execute([never, &hangs] {
            hangs.count_down();
            // The promise is never fulfilled, so this blocks until the process ends. The captured
            // shared_ptr keeps it alive after the block around the executor is left.
            never->get_future().wait();
          });
          hangs.wait();
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ThreadPoolExecutorTest, ResultsComeBackThroughTheScheduler) {
  QtScheduler scheduler;
  ThreadPoolExecutor executor(1);
  int result = 0;
  bool deliveredOnMain = false;
  executor.execute([&] {
    const int computed = 6 * 7;
    // `computed` is copied because the worker's stack frame may be gone when the main thread runs
    // this.
    scheduler.post([&, computed] {
      result = computed;
      deliveredOnMain = onMainThread();
    });
  });
  // `result` needs no lock: it is both written and polled on the main thread.
  ASSERT_TRUE(runEventsUntil([&] { return result != 0; }));
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(deliveredOnMain);
}

// A task with the pauses of a paste: a short one before the keystroke and a longer one
// before the clipboard is restored.
QCoro::Task<> pasteSteps(Scheduler& scheduler, std::vector<std::string>& steps,
                         PauseInterruption* interruption = nullptr) {
  // Runs at once when the function is called, since a QCoro task starts eagerly; the caller gets
  // the task back at the first pause. `scheduler` and `steps` are references and must outlive the
  // task.
  steps.push_back("write");
  co_await pause(scheduler, 0.06, interruption);
  steps.push_back("keystroke");
  co_await pause(scheduler, 0.25, interruption);
  steps.push_back("restore");
}

TEST(PauseTest, WaitsInVirtualTime) {
  textorra::testing::ManualScheduler scheduler;
  std::vector<std::string> steps;
  auto task = pasteSteps(scheduler, steps);
  EXPECT_THAT(steps, ElementsAre("write"));
  // One millisecond short of the first pause; the next step completes 0.060.
  scheduler.advance(0.059);
  EXPECT_THAT(steps, ElementsAre("write"));
  scheduler.advance(0.001);
  EXPECT_THAT(steps, ElementsAre("write", "keystroke"));
  // The second pause began at 0.06 and ends at 0.31. This reaches 0.26, and the last 0.05 brings
  // it to 0.31.
  scheduler.advance(0.2);
  EXPECT_EQ(steps.size(), 2u);
  scheduler.advance(0.05);
  EXPECT_THAT(steps, ElementsAre("write", "keystroke", "restore"));
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(PauseTest, AnInterruptedPauseIsOverAndLaterOnesDoNotWait) {
  textorra::testing::ManualScheduler scheduler;
  PauseInterruption interruption;
  std::vector<std::string> steps;
  auto task = pasteSteps(scheduler, steps, &interruption);
  EXPECT_THAT(steps, ElementsAre("write"));
  // Resumes the task within this very call, without time advancing. The second pause starts when
  // the interruption has already happened and so does not wait at all.
  interruption.interrupt();
  EXPECT_THAT(steps, ElementsAre("write", "keystroke", "restore"));
  EXPECT_TRUE(task.isReady());
  // The interrupted pause's own timer no longer resumes anything.
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  // Would run a leftover timer, which would then resume a task that has already finished.
  scheduler.runUntilIdle();
  EXPECT_EQ(steps.size(), 3u);
}

TEST(PauseTest, ATimedOutPauseIsNotResumedAgainByAnInterruption) {
  textorra::testing::ManualScheduler scheduler;
  PauseInterruption interruption;
  std::vector<std::string> steps;
  auto task = pasteSteps(scheduler, steps, &interruption);
  // Ends the first pause by its own timer, so the interruption below may resume the second one
  // only.
  scheduler.advance(0.06);
  EXPECT_THAT(steps, ElementsAre("write", "keystroke"));
  interruption.interrupt();
  EXPECT_THAT(steps, ElementsAre("write", "keystroke", "restore"));
}

TEST(PauseTest, TheEventLoopKeepsRunningDuringARealPause) {
  QtScheduler scheduler;
  std::vector<std::string> steps;
  const auto started = Clock::now();
  auto task = pasteSteps(scheduler, steps);
  // Queued after "write", and due long before the first 60 ms are over, so it lands between the
  // two steps.
  scheduler.post([&] { steps.push_back("other work"); });
  ASSERT_TRUE(runEventsUntil([&] { return task.isReady(); }));
  EXPECT_THAT(steps, ElementsAre("write", "other work", "keystroke", "restore"));
  // 60 ms and 250 ms, one after the other.
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(310));
}

}  // namespace
}  // namespace textorra::platform
