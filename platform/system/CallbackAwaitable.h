#pragma once

// Awaiting, from a task on the main thread, a result that a callback delivers on the main
// thread, and running work off the main thread to resume on it with the result:
//
//   const auto host = co_await CallbackAwaitable<std::optional<std::string>>(
//       [&](auto deliver) { Deadline::run(executor, scheduler, 0.4, work, deliver); });
//
// Functions that return one are plain functions, not coroutines (the awaitable holds what
// the work needs). `start` runs inside the co_await and is given `deliver`; the task goes on with
// the value handed to `deliver`, which must be called on the main thread (through a Scheduler) and
// at most once. A coroutine frame destroyed while it waits is not resumed; a later delivery
// is dropped. (A dropped QCoro::Task keeps its coroutine running to its end.)

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/seams/Executor.h"
#include "core/seams/Scheduler.h"
#include "core/services/Deadline.h"

namespace textorra::platform {

template <class R>
class CallbackAwaitable {
 public:
  using Deliver = std::function<void(R)>;

  explicit CallbackAwaitable(std::function<void(Deliver)> start) : start_(std::move(start)) {}
  // For a delivery under a deadline: the pending completion is dropped when the waiting
  // task goes away first, so nothing is delivered to it afterwards.
  static CallbackAwaitable underDeadline(std::function<PendingCompletion(Deliver)> start) {
    CallbackAwaitable awaitable(std::function<void(Deliver)>(nullptr));
    awaitable.startPending_ = std::move(start);
    return awaitable;
  }
  // An awaitable whose value is known already: the task goes on without waiting.
  static CallbackAwaitable ready(R value) {
    CallbackAwaitable awaitable(std::function<void(Deliver)>(nullptr));
    awaitable.state_ = std::make_shared<State>();
    awaitable.state_->result.emplace(std::move(value));
    return awaitable;
  }
  ~CallbackAwaitable() {
    if (state_ != nullptr) {
      state_->abandoned = true;
      state_->pending.cancel();
    }
  }
  CallbackAwaitable(CallbackAwaitable&& other) noexcept
      : start_(std::move(other.start_)),
        startPending_(std::move(other.startPending_)),
        state_(std::exchange(other.state_, nullptr)) {}
  CallbackAwaitable& operator=(CallbackAwaitable&&) = delete;

  bool await_ready() const noexcept { return state_ != nullptr && state_->result.has_value(); }

  void await_suspend(std::coroutine_handle<> task) {
    state_ = std::make_shared<State>();
    state_->task = task;
    // Resuming and destroying the task both happen on the main thread, so the flags need
    // no lock.
    Deliver deliver = [state = state_](R value) {
      if (state->abandoned || state->result.has_value()) {
        return;
      }
      state->result.emplace(std::move(value));
      state->task.resume();
    };
    if (startPending_) {
      state_->pending = startPending_(std::move(deliver));
    } else {
      start_(std::move(deliver));
    }
  }

  R await_resume() { return std::move(*state_->result); }

 private:
  struct State {
    std::coroutine_handle<> task;
    std::optional<R> result;
    bool abandoned = false;
    PendingCompletion pending;
  };

  std::function<void(Deliver)> start_;
  std::function<PendingCompletion(Deliver)> startPending_;
  std::shared_ptr<State> state_;
};

// Runs `work` on `executor` and hands its result to `deliver` on the main thread, never
// inside this call. The work must not touch main-thread state; `executor` and `scheduler`
// must outlive it.
template <class R, class Work, class Deliver>
void runOffMainThread(Executor& executor, Scheduler& scheduler, Work work, Deliver deliver) {
  executor.execute([&scheduler, work = std::move(work), deliver = std::move(deliver)] {
    auto result = std::make_shared<R>(work());
    scheduler.post([deliver, result] { deliver(std::move(*result)); });
  });
}

// Runs `work` on `executor` and goes on with its result on the main thread. The work
// must not touch main-thread state.
template <class R>
CallbackAwaitable<R> awaitOffMainThread(Executor& executor, Scheduler& scheduler,
                                        std::function<R()> work) {
  return CallbackAwaitable<R>([&executor, &scheduler, work = std::move(work)](auto deliver) {
    runOffMainThread<R>(executor, scheduler, work, std::move(deliver));
  });
}

}  // namespace textorra::platform
