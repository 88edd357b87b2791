/*
 * Checks how a coroutine waits for work done off the main thread: it goes on only through the
 * scheduler, never after its frame was destroyed, and at once if the value is already known. The
 * work sits in a manual executor and the continuation in a manual scheduler, so a test decides
 * when each half runs and can look at the state in between.
 */
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "platform/system/CallbackAwaitable.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::platform {
namespace {

using textorra::testing::ManualExecutor;
using textorra::testing::ManualScheduler;

// A coroutine whose frame its owner destroys, as a window's task goes with the window.
class OwnedFrame {
 public:
  struct promise_type {
    OwnedFrame get_return_object() {
      return OwnedFrame(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    // The body runs during the call up to its first wait, so a test gets back a task that is
    // already waiting.
    std::suspend_never initial_suspend() noexcept { return {}; }
    // Stopping at the end keeps the frame alive. Otherwise it would free itself, and both isDone()
    // and the destructor would use a dangling handle.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  explicit OwnedFrame(std::coroutine_handle<promise_type> frame) : frame_(frame) {}
  // The source is left with a null handle, so the frame is destroyed once only.
  OwnedFrame(OwnedFrame&& other) noexcept : frame_(std::exchange(other.frame_, nullptr)) {}
  OwnedFrame& operator=(OwnedFrame&&) = delete;
  ~OwnedFrame() {
    if (frame_) {
      frame_.destroy();
    }
  }

  bool isDone() const { return frame_.done(); }

 private:
  std::coroutine_handle<promise_type> frame_;
};

struct OffMainThread : ::testing::Test {
  // The frame keeps references to these arguments, so the caller's variables must outlive the
  // task.
  OwnedFrame awaitWork(std::optional<int>& result, bool& workRan) {
    auto working = awaitOffMainThread<int>(executor, scheduler, [&workRan] {
      workRan = true;
      return 7;
    });
    result = co_await std::move(working);
  }

  ManualExecutor executor;
  ManualScheduler scheduler;
};

TEST_F(OffMainThread, TheTaskGoesOnWithTheResultOnlyFromTheScheduler) {
  std::optional<int> result;
  bool workRan = false;
  const OwnedFrame task = awaitWork(result, workRan);

  executor.runAll();
  EXPECT_TRUE(workRan);
  EXPECT_FALSE(result) << "the task went on off the main thread";
  scheduler.runDue();
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(task.isDone());
}

TEST_F(OffMainThread, AFrameDestroyedWhileItWaitsIsNotResumedAndTheWorkStillRuns) {
  std::optional<int> result;
  bool workRan = false;
  std::optional<OwnedFrame> task(awaitWork(result, workRan));
  task.reset();

  // The work refers to the test's own workRan and to nothing in the frame, so it can still run now
  // that the frame is gone.
  executor.runAll();
  scheduler.runDue();
  EXPECT_TRUE(workRan);
  EXPECT_FALSE(result) << "a destroyed frame was resumed";
}

TEST(CallbackAwaitable, AKnownValueGoesOnWithoutWaiting) {
  std::optional<int> result;
  const auto body = [&]() -> OwnedFrame {
    auto known = CallbackAwaitable<int>::ready(3);
    result = co_await std::move(known);
  };
  // Nothing here could resume a waiting coroutine, so being done right after the call proves that
  // it did not suspend.
  const OwnedFrame task = body();
  EXPECT_EQ(result, 3);
  EXPECT_TRUE(task.isDone());
}

}  // namespace
}  // namespace textorra::platform
