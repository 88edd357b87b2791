#pragma once

// Runs blocking work (asking another program something that may hang) away from the main
// thread and answers within a fixed time: the work's result when it finishes in time,
// nothing otherwise.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/seams/Executor.h"
#include "core/seams/Scheduler.h"

namespace textorra {

namespace deadline_detail {
template <typename T>
inline constexpr bool isOptional = false;
template <typename T>
inline constexpr bool isOptional<std::optional<T>> = true;
}  // namespace deadline_detail

class Deadline {
 public:
  // Calls `work` (which returns a std::optional) on `executor` and hands exactly one
  // result to `completion`, always on the main thread through `scheduler`: the work's
  // result when it arrives before `seconds` have passed, else nothing when the time is
  // up. Late work still runs to its end; its result is dropped and the scheduler is not
  // touched for it. May be called from any thread; the scheduler must outlive work that
  // finishes in time.
  template <typename Work, typename Completion>
  static void run(Executor& executor, Scheduler& scheduler, double seconds, Work work,
                  Completion completion) {
    using Result = std::invoke_result_t<Work&>;
    static_assert(deadline_detail::isOptional<Result>, "the work returns a std::optional");

    auto once = std::make_shared<Once<Result>>(std::function<void(Result)>(std::move(completion)));
    executor.execute([once, &scheduler, work = std::move(work)]() mutable {
      auto result = std::make_shared<Result>(work());
      if (auto deliver = once->take()) {
        scheduler.post([deliver = std::move(deliver), result] { (*deliver)(std::move(*result)); });
      }
    });
    scheduler.schedule(seconds, [once] {
      if (auto deliver = once->take()) {
        (*deliver)(std::nullopt);
      }
    });
  }

 private:
  // Hands out the caller's completion once: to the work or to the timer, whichever asks
  // first. They may ask at the same moment on two threads.
  template <typename Result>
  class Once {
   public:
    using Completion = std::function<void(Result)>;
    explicit Once(Completion completion)
        : completion_(std::make_shared<Completion>(std::move(completion))) {}

    std::shared_ptr<Completion> take() {
      const std::lock_guard lock(mutex_);
      return std::exchange(completion_, nullptr);
    }

   private:
    std::mutex mutex_;
    std::shared_ptr<Completion> completion_;
  };
};

}  // namespace textorra
