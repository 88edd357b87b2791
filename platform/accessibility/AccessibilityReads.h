#pragma once

// Accessibility reads that the main thread awaits instead of making them itself.
//
// The main thread owns the clipboard. An application that is pasting asks us for the
// clipboard's content and answers nothing else until it has it, so a read that blocks the
// main thread during a paste waits on an application that waits on us: reads stall until
// their timeout and the paste fails. The rule: while a paste may be in flight, the main
// thread never calls Accessibility itself. It awaits its reads through AccessibilityReads,
// whose steps run on the executor while the event loop keeps serving the clipboard:
//
//   auto read = reads.read([field](Accessibility& ax) {
//     return ax.copyAttribute(field, "AXRole");
//   });
//   const AXResult role = co_await std::move(read);
//
// The read is named before it is awaited: g++ 12 destroys temporaries of a co_await
// expression twice (here the steps with what they captured).

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/seams/Executor.h"
#include "core/seams/Scheduler.h"
#include "platform/accessibility/Accessibility.h"

namespace textorra::platform {

// The awaitable of one read: runs its steps on the executor and resumes the awaiting task
// on the main thread (through the scheduler) with their result. A task whose frame is
// destroyed while it waits is not resumed; its steps still run to their end.
template <class R>
class AccessibilityRead {
 public:
  AccessibilityRead(Accessibility& accessibility, Executor& executor, Scheduler& scheduler,
                    std::function<R(Accessibility&)> steps)
      : accessibility_(accessibility),
        executor_(executor),
        scheduler_(scheduler),
        steps_(std::move(steps)) {}
  ~AccessibilityRead() {
    if (state_ != nullptr) {
      state_->abandoned = true;
    }
  }
  // Task libraries may move the awaitable into the task before it is awaited.
  AccessibilityRead(AccessibilityRead&&) noexcept = default;
  AccessibilityRead& operator=(AccessibilityRead&&) = delete;

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> task) {
    state_ = std::make_shared<State>();
    state_->task = task;
    executor_.execute([state = state_, &accessibility = accessibility_, &scheduler = scheduler_,
                       steps = std::move(steps_)] {
      state->result.emplace(steps(accessibility));
      // The task is resumed and destroyed on the main thread only, so `abandoned` needs no
      // lock; the result is handed over by the scheduler.
      scheduler.post([state] {
        if (!state->abandoned) {
          state->task.resume();
        }
      });
    });
  }

  R await_resume() { return std::move(*state_->result); }

 private:
  struct State {
    std::coroutine_handle<> task;
    std::optional<R> result;
    bool abandoned = false;
  };

  Accessibility& accessibility_;
  Executor& executor_;
  Scheduler& scheduler_;
  std::function<R(Accessibility&)> steps_;
  std::shared_ptr<State> state_;
};

// Hands accessibility reads to the executor for tasks on the main thread. The interface,
// the executor and the scheduler outlive every read.
class AccessibilityReads {
 public:
  AccessibilityReads(Accessibility& accessibility, Executor& executor, Scheduler& scheduler)
      : accessibility_(accessibility), executor_(executor), scheduler_(scheduler) {}

  // `steps` get the interface on the executor's thread and must not touch main-thread
  // state; their result is what the co_await gives.
  template <class Steps>
  auto read(Steps steps) -> AccessibilityRead<std::invoke_result_t<Steps&, Accessibility&>> {
    return {accessibility_, executor_, scheduler_, std::move(steps)};
  }

 private:
  Accessibility& accessibility_;
  Executor& executor_;
  Scheduler& scheduler_;
};

}  // namespace textorra::platform
