#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace textorra {

// A handle to work handed to a Scheduler. Copies share the same work; cancelling any of
// them keeps the work from running if it has not started yet. An empty handle does
// nothing.
class ScheduledWork {
 public:
  ScheduledWork() = default;
  static ScheduledWork make() { return ScheduledWork(std::make_shared<std::atomic<bool>>(false)); }

  void cancel() const {
    if (cancelled_) {
      cancelled_->store(true);
    }
  }
  bool isCancelled() const { return cancelled_ && cancelled_->load(); }
  bool isEmpty() const { return cancelled_ == nullptr; }

 private:
  explicit ScheduledWork(std::shared_ptr<std::atomic<bool>> cancelled)
      : cancelled_(std::move(cancelled)) {}
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Runs work on the main thread: the application's event loop, or virtual time in tests.
// Both operations may be called from any thread; the work always runs on the main thread.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs `work` on the main thread as soon as it is free (never inside this call).
  virtual ScheduledWork post(std::function<void()> work) = 0;

  // Runs `work` on the main thread `delaySeconds` from now (0 or less: as post()).
  virtual ScheduledWork schedule(double delaySeconds, std::function<void()> work) = 0;
};

}  // namespace textorra
