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

// What the caller's handle needs of a pending run, whatever its result type.
class Droppable {
 public:
  virtual ~Droppable() = default;
  virtual void drop() = 0;
};
}  // namespace deadline_detail

// The caller's hold on a completion that Deadline::run has not delivered yet. Cancelling
// it, or destroying it (so an owner that keeps it as a member is safe), drops the
// completion: done on the main thread, the completion never runs afterwards, and the
// work, whenever it ends, no longer touches the scheduler. Movable; an empty handle does
// nothing.
class PendingCompletion {
 public:
  PendingCompletion() = default;
  PendingCompletion(std::shared_ptr<deadline_detail::Droppable> pending, ScheduledWork timer)
      : pending_(std::move(pending)), timer_(std::move(timer)) {}
  PendingCompletion(const PendingCompletion&) = delete;
  PendingCompletion& operator=(const PendingCompletion&) = delete;
  PendingCompletion(PendingCompletion&& other) noexcept
      : pending_(std::exchange(other.pending_, nullptr)), timer_(std::move(other.timer_)) {}
  PendingCompletion& operator=(PendingCompletion&& other) noexcept {
    if (this != &other) {
      cancel();
      pending_ = std::exchange(other.pending_, nullptr);
      timer_ = std::move(other.timer_);
    }
    return *this;
  }
  ~PendingCompletion() { cancel(); }

  void cancel() {
    if (auto pending = std::exchange(pending_, nullptr)) {
      pending->drop();
      timer_.cancel();
    }
  }

 private:
  std::shared_ptr<deadline_detail::Droppable> pending_;
  ScheduledWork timer_;
};

class Deadline {
 public:
  // Calls `work` (which returns a std::optional) on `executor` and hands exactly one
  // result to `completion`, always on the main thread through `scheduler`: the work's
  // result when it arrives before `seconds` have passed, else nothing when the time is
  // up. Late work still runs to its end; its result is dropped and the scheduler is not
  // touched for it. The completion runs only while the returned handle is kept. May be
  // called from any thread; the scheduler must outlive the run, unless the handle is
  // dropped first.
  template <typename Work, typename Completion>
  [[nodiscard]] static PendingCompletion run(Executor& executor, Scheduler& scheduler,
                                             double seconds, Work work, Completion completion) {
    using Result = std::invoke_result_t<Work&>;
    static_assert(deadline_detail::isOptional<Result>, "the work returns a std::optional");

    auto once = std::make_shared<Once<Result>>(std::function<void(Result)>(std::move(completion)));
    executor.execute([once, &scheduler, work = std::move(work)]() mutable {
      once->deliverFromWork(scheduler, work());
    });
    ScheduledWork timer = scheduler.schedule(seconds, [once] { once->deliverTimeout(); });
    return PendingCompletion(once, std::move(timer));
  }

 private:
  // Hands the caller's completion out once: to the work or to the timer, whichever comes
  // first; they may come at the same moment on two threads. The work claims it under the
  // lock and posts to the scheduler still holding it, so a drop on the main thread either
  // waits for that post or keeps the work from the scheduler altogether.
  template <typename Result>
  class Once final : public deadline_detail::Droppable,
                     public std::enable_shared_from_this<Once<Result>> {
   public:
    using Completion = std::function<void(Result)>;
    explicit Once(Completion completion)
        : completion_(std::make_shared<Completion>(std::move(completion))) {}

    void deliverFromWork(Scheduler& scheduler, Result result) {
      auto shared = std::make_shared<Result>(std::move(result));
      const std::lock_guard lock(mutex_);
      if (completion_ == nullptr || claimedByWork_) {
        return;
      }
      claimedByWork_ = true;
      scheduler.post([self = this->shared_from_this(), shared] {
        if (auto completion = self->take()) {
          (*completion)(std::move(*shared));
        }
      });
    }

    void deliverTimeout() {
      std::shared_ptr<Completion> completion;
      {
        const std::lock_guard lock(mutex_);
        if (claimedByWork_) {
          return;
        }
        completion = std::exchange(completion_, nullptr);
      }
      if (completion) {
        (*completion)(std::nullopt);
      }
    }

    void drop() override { take(); }

   private:
    std::shared_ptr<Completion> take() {
      const std::lock_guard lock(mutex_);
      return std::exchange(completion_, nullptr);
    }

    std::mutex mutex_;
    std::shared_ptr<Completion> completion_;
    bool claimedByWork_ = false;
  };
};

}  // namespace textorra
