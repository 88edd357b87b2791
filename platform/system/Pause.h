#pragma once

// The pause of the application's main-thread tasks: `co_await pause(scheduler, 0.06);`
// inside a QCoro::Task<> suspends the task and lets the event loop run (it keeps serving
// the clipboard, timers and input) until the time is up. The scheduler decides what
// "time" is: the event loop's in the application, virtual time in tests.

#include <coroutine>
#include <memory>
#include <vector>

#include "core/seams/Scheduler.h"

namespace textorra::platform {

struct PauseState;

// Ends pauses early. Once interrupted, every pause waiting on it is over at once, and a
// later pause on it does not wait at all. An interrupted pause counts as over: the task
// goes on with its next step. Main thread only.
class PauseInterruption {
 public:
  PauseInterruption() = default;
  PauseInterruption(const PauseInterruption&) = delete;
  PauseInterruption& operator=(const PauseInterruption&) = delete;

  void interrupt();
  bool isInterrupted() const { return interrupted_; }

 private:
  friend class Pause;
  void add(const std::shared_ptr<PauseState>& pause);

  bool interrupted_ = false;
  std::vector<std::weak_ptr<PauseState>> waiting_;
};

// The awaitable that pause() returns. The task resumes on the main thread, from the
// scheduler's work or from PauseInterruption::interrupt(). If the scheduler is destroyed
// first, the task never resumes.
class Pause {
 public:
  Pause(Scheduler& scheduler, double seconds, PauseInterruption* interruption);

  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> task);
  void await_resume() const noexcept {}

 private:
  Scheduler& scheduler_;
  double seconds_;
  PauseInterruption* interruption_;
};

// A pause of `seconds` (0 or less: until the event loop has run what is waiting).
Pause pause(Scheduler& scheduler, double seconds, PauseInterruption* interruption = nullptr);

}  // namespace textorra::platform
