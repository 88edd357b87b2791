/*
 * Tests Deadline::run, which hands work to an executor, sets a timer on a scheduler and gives the
 * completion either the work's result or nullopt, whichever is settled first. In the fixture, time
 * and threads are moved by hand: the executor finishes the work, and the scheduler then delivers
 * as the main thread. The returned PendingCompletion must be kept until delivery, since cancelling
 * or destroying it silences the completion. The last two tests use real threads to race the timer
 * or a cancel against the work.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/services/Deadline.h"
#include "tests/support/ManualScheduler.h"

namespace textorra {
namespace {

using testing::ManualExecutor;
using testing::ManualScheduler;

class DeadlineTest : public ::testing::Test {
 protected:
  // Stores the handle in pending, so tests may ignore the returned reference without cancelling
  // their run. The reference holds until the next call, because emplace_back can move the vector's
  // elements.
  PendingCompletion& runWithLimit(double seconds,
                                  std::function<std::optional<std::string>()> work) {
    return pending.emplace_back(
        Deadline::run(executor, scheduler, seconds, std::move(work),
                      [this](std::optional<std::string> result) { results.push_back(result); }));
  }

  ManualExecutor executor;
  ManualScheduler scheduler;
  std::vector<std::optional<std::string>> results;
  // Declared last so that it is destroyed first: the handles go while the executor, the scheduler
  // and results still exist.
  std::vector<PendingCompletion> pending;
};

TEST_F(DeadlineTest, WorkThatFinishesInTimeGivesItsResultOnce) {
  runWithLimit(0.4, [] { return std::optional<std::string>("example.org"); });
  EXPECT_TRUE(results.empty());

  scheduler.advance(0.1);
  ASSERT_TRUE(executor.runNext());
  EXPECT_TRUE(results.empty()) << "the result arrives on the main thread, not the worker's";
  scheduler.runDue();
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"example.org"}));

  scheduler.runUntilIdle();  // the timer still fires, without effect
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(DeadlineTest, WorkThatReturnsNothingEndsTheWaitAtOnce) {
  runWithLimit(0.4, [] { return std::optional<std::string>(); });
  ASSERT_TRUE(executor.runNext());
  scheduler.runDue();
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt}));
  // A work result of nullopt looks just like a timeout to the completion. The clock tells them
  // apart: delivery came before 0.4.
  EXPECT_LT(scheduler.now(), 0.4);

  scheduler.runUntilIdle();
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(DeadlineTest, LateWorkFinishesUnheard) {
  bool workFinished = false;
  runWithLimit(0.4, [&workFinished] {
    workFinished = true;
    return std::optional<std::string>("zu spät");
  });

  scheduler.advance(0.39);
  EXPECT_TRUE(results.empty());
  // This step brings the clock from 0.39 to the limit, and the completion gets nullopt although
  // the work hasn't even started.
  scheduler.advance(0.01);
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt}));

  // The timeout doesn't withdraw the work from the executor. It still runs to its end, and its
  // result is dropped.
  ASSERT_TRUE(executor.runNext());
  EXPECT_TRUE(workFinished);
  EXPECT_EQ(scheduler.pendingCount(), 0u) << "late work posts nothing to the main thread";
  scheduler.runUntilIdle();
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(DeadlineTest, AResultReadyBeforeTheLimitWinsEvenIfDeliveredAfterIt) {
  runWithLimit(0.4, [] { return std::optional<std::string>("rechtzeitig"); });
  // The outcome is settled when the work ends, here at time 0, not when it is delivered. The timer
  // due at 0.4 must not replace it with nullopt, even though both come up in the same advance.
  ASSERT_TRUE(executor.runNext());
  // The main thread was busy: the timer and the posted result are both due now.
  scheduler.advance(1);
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"rechtzeitig"}));
}

// The owner of the completion went away at some moment of the run: from then on nothing
// reaches the completion, and work ending later leaves the scheduler alone.
TEST_F(DeadlineTest, ADroppedCompletionNeverRuns) {
  // The moments differ in what cancel finds: work still waiting, a result already posted, or a
  // handle whose content was moved out and destroyed. In the last one cancel is called on a
  // moved-from handle, which has to be harmless.
  const std::vector<std::pair<const char*, std::function<void(PendingCompletion&)>>> moments = {
      {"before the work ends", [](PendingCompletion&) {}},
      {"after the result was handed to the main thread",
       [this](PendingCompletion&) { ASSERT_TRUE(executor.runNext()); }},
      {"by destroying the handle",
       [](PendingCompletion& handle) { PendingCompletion gone = std::move(handle); }}};
  for (const auto& [moment, before] : moments) {
    PendingCompletion& handle =
        runWithLimit(0.4, [] { return std::optional<std::string>("example.org"); });
    before(handle);
    handle.cancel();
    executor.runAll();
    scheduler.runUntilIdle();
    EXPECT_TRUE(results.empty()) << moment;
    EXPECT_EQ(scheduler.pendingCount(), 0u) << moment;
    // runUntilIdle would move the clock to 0.4 if the timer were still queued, so a clock standing
    // at 0 shows that it is gone.
    EXPECT_DOUBLE_EQ(scheduler.now(), 0) << moment << ": the timer is cancelled too";
  }
}

TEST_F(DeadlineTest, MoveOnlyResultsArePassedThrough) {
  std::optional<std::unique_ptr<int>> received;
  // A unique_ptr can't be copied, so this test compiles only while the result is moved along the
  // whole way. The handle has a name because a discarded temporary would cancel the run at once.
  const PendingCompletion kept = Deadline::run(
      executor, scheduler, 0.4, [] { return std::optional(std::make_unique<int>(7)); },
      [&received](std::optional<std::unique_ptr<int>> result) { received = std::move(result); });
  executor.runAll();
  scheduler.runDue();
  ASSERT_TRUE(received && *received);
  EXPECT_EQ(**received, 7);
}

// Runs each work item on a thread of its own.
class ThreadExecutor final : public Executor {
 public:
  // Destroying a joinable std::thread ends the process, so the destructor joins whatever a test
  // left running.
  ~ThreadExecutor() override { joinAll(); }
  void execute(std::function<void()> work) override { threads_.emplace_back(std::move(work)); }
  void joinAll() {
    for (std::thread& thread : threads_) {
      thread.join();
    }
    // Joining a thread twice throws. Emptying the list lets a test call joinAll and the destructor
    // call it again.
    threads_.clear();
  }

 private:
  std::vector<std::thread> threads_;
};

// Keeps what is handed to the main thread until the test, acting as the main thread,
// runs it. Posts may arrive from any thread.
class RecordingScheduler final : public Scheduler {
 public:
  ScheduledWork post(std::function<void()> work) override {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
    // The returned handle isn't linked to the stored function, so cancelling it doesn't take the
    // work out of the queue. A cancelled run is still called by runPosted or fireTimers, and
    // Deadline itself has to ignore that call.
    return ScheduledWork::make();
  }
  // The delay is ignored; timers fire when the test calls fireTimers.
  ScheduledWork schedule(double, std::function<void()> work) override {
    const std::lock_guard lock(mutex_);
    timers_.push_back(std::move(work));
    return ScheduledWork::make();
  }
  void fireTimers() { runAll(timers_); }
  void runPosted() { runAll(posted_); }

 private:
  void runAll(std::vector<std::function<void()>>& queue) {
    std::vector<std::function<void()>> taken;
    {
      const std::lock_guard lock(mutex_);
      // The queue is emptied under the lock and run after it is released. Work that posts again
      // would otherwise block on the mutex its own thread holds.
      taken.swap(queue);
    }
    for (const auto& work : taken) {
      work();
    }
  }
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> timers_;
};

TEST(DeadlineThreadsTest, WorkAndTimerRacingOnTwoThreadsDeliverExactlyOnce) {
  const std::thread::id mainThread = std::this_thread::get_id();
  // One round shows one interleaving, so the race is repeated to meet different ones.
  for (int round = 0; round < 200; ++round) {
    ThreadExecutor executor;
    RecordingScheduler scheduler;
    std::atomic<bool> go = false;
    std::atomic<bool> workOnOtherThread = false;
    std::vector<std::optional<int>> results;
    std::vector<std::thread::id> completionThreads;

    const PendingCompletion kept = Deadline::run(
        executor, scheduler, 0.4,
        [&] {
          workOnOtherThread = std::this_thread::get_id() != mainThread;
          // The work waits for go, so it ends at about the moment the timer fires and either side
          // can win.
          while (!go) {
            std::this_thread::yield();
          }
          return std::optional(round);
        },
        [&](std::optional<int> result) {
          results.push_back(result);
          completionThreads.push_back(std::this_thread::get_id());
        });
    go = true;
    scheduler.fireTimers();
    // Joining before runPosted makes sure that a result the worker posts is already queued.
    // Without it, a round won by the work could end with no delivery.
    executor.joinAll();
    scheduler.runPosted();

    ASSERT_EQ(results.size(), 1u) << "round " << round;
    // Either winner is fine; what counts is a single delivery on the main thread.
    EXPECT_TRUE(results.front() == std::nullopt || results.front() == round);
    EXPECT_EQ(completionThreads.front(), mainThread);
    EXPECT_TRUE(workOnOtherThread);
  }
}

// The owner drops the completion on the main thread while the work delivers on another,
// and then the scheduler goes away: the work must not reach it afterwards (the sanitizers
// watch for that).
TEST(DeadlineThreadsTest, AfterADropTheWorkNoLongerTouchesTheScheduler) {
  for (int round = 0; round < 200; ++round) {
    ThreadExecutor executor;
    auto scheduler = std::make_unique<RecordingScheduler>();
    std::atomic<bool> go = false;
    int completions = 0;
    PendingCompletion handle = Deadline::run(
        executor, *scheduler, 0.4,
        [&go] {
          while (!go) {
            std::this_thread::yield();
          }
          return std::optional(1);
        },
        [&completions](std::optional<int>) { ++completions; });
    go = true;
    handle.cancel();
    scheduler->runPosted();
    // The scheduler goes before the join on purpose, while the worker may still be running.
    // Joining first would end the work early and leave nothing to detect.
    scheduler.reset();
    executor.joinAll();
    ASSERT_EQ(completions, 0) << "round " << round;
  }
}

}  // namespace
}  // namespace textorra
