#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
  void runWithLimit(double seconds, std::function<std::optional<std::string>()> work) {
    Deadline::run(executor, scheduler, seconds, std::move(work),
                  [this](std::optional<std::string> result) { results.push_back(result); });
  }

  ManualExecutor executor;
  ManualScheduler scheduler;
  std::vector<std::optional<std::string>> results;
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
  scheduler.advance(0.01);
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt}));

  ASSERT_TRUE(executor.runNext());
  EXPECT_TRUE(workFinished);
  EXPECT_EQ(scheduler.pendingCount(), 0u) << "late work posts nothing to the main thread";
  scheduler.runUntilIdle();
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(DeadlineTest, AResultReadyBeforeTheLimitWinsEvenIfDeliveredAfterIt) {
  runWithLimit(0.4, [] { return std::optional<std::string>("rechtzeitig"); });
  ASSERT_TRUE(executor.runNext());
  // The main thread was busy: the timer and the posted result are both due now.
  scheduler.advance(1);
  EXPECT_EQ(results, (std::vector<std::optional<std::string>>{"rechtzeitig"}));
}

TEST_F(DeadlineTest, MoveOnlyResultsArePassedThrough) {
  std::optional<std::unique_ptr<int>> received;
  Deadline::run(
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
  ~ThreadExecutor() override { joinAll(); }
  void execute(std::function<void()> work) override { threads_.emplace_back(std::move(work)); }
  void joinAll() {
    for (std::thread& thread : threads_) {
      thread.join();
    }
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
    return ScheduledWork::make();
  }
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
  for (int round = 0; round < 200; ++round) {
    ThreadExecutor executor;
    RecordingScheduler scheduler;
    std::atomic<bool> go = false;
    std::atomic<bool> workOnOtherThread = false;
    std::vector<std::optional<int>> results;
    std::vector<std::thread::id> completionThreads;

    Deadline::run(
        executor, scheduler, 0.4,
        [&] {
          workOnOtherThread = std::this_thread::get_id() != mainThread;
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
    executor.joinAll();
    scheduler.runPosted();

    ASSERT_EQ(results.size(), 1u) << "round " << round;
    EXPECT_TRUE(results.front() == std::nullopt || results.front() == round);
    EXPECT_EQ(completionThreads.front(), mainThread);
    EXPECT_TRUE(workOnOtherThread);
  }
}

}  // namespace
}  // namespace textorra
