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

#include <type_traits>
#include <utility>

#include "core/seams/Executor.h"
#include "core/seams/Scheduler.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/system/CallbackAwaitable.h"

namespace textorra::platform {

// Hands accessibility reads to the executor for tasks on the main thread. The interface,
// the executor and the scheduler outlive every read.
class AccessibilityReads {
 public:
  AccessibilityReads(Accessibility& accessibility, Executor& executor, Scheduler& scheduler)
      : accessibility_(accessibility), executor_(executor), scheduler_(scheduler) {}

  // `steps` get the interface on the executor's thread and must not touch main-thread
  // state; their result is what the co_await gives. A task whose frame is destroyed while it
  // waits is not resumed; the steps still run to their end.
  template <class Steps>
  auto read(Steps steps) -> CallbackAwaitable<std::invoke_result_t<Steps&, Accessibility&>> {
    using Result = std::invoke_result_t<Steps&, Accessibility&>;
    return awaitOffMainThread<Result>(
        executor_, scheduler_,
        [&accessibility = accessibility_, steps = std::move(steps)]() mutable {
          return steps(accessibility);
        });
  }

 private:
  Accessibility& accessibility_;
  Executor& executor_;
  Scheduler& scheduler_;
};

}  // namespace textorra::platform
