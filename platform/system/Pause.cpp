#include "platform/system/Pause.h"

#include <utility>

namespace textorra::platform {

struct PauseState {
  std::coroutine_handle<> task;
  ScheduledWork timer;
  bool over = false;

  void end() {
    if (over) {
      return;
    }
    over = true;
    timer.cancel();
    task.resume();
  }
};

void PauseInterruption::interrupt() {
  interrupted_ = true;
  // Ending a pause resumes its task, which may start another pause on this interruption.
  const auto waiting = std::exchange(waiting_, {});
  for (const auto& entry : waiting) {
    if (const auto state = entry.lock()) {
      state->end();
    }
  }
}

void PauseInterruption::add(const std::shared_ptr<PauseState>& pause) {
  std::erase_if(waiting_, [](const auto& entry) { return entry.expired(); });
  waiting_.push_back(pause);
}

Pause::Pause(Scheduler& scheduler, double seconds, PauseInterruption* interruption)
    : scheduler_(scheduler), seconds_(seconds), interruption_(interruption) {}

bool Pause::await_ready() const noexcept {
  return interruption_ != nullptr && interruption_->isInterrupted();
}

void Pause::await_suspend(std::coroutine_handle<> task) {
  auto state = std::make_shared<PauseState>();
  state->task = task;
  if (interruption_ != nullptr) {
    interruption_->add(state);
  }
  // This awaiter lives in the task's frame and goes once the task resumes; the scheduled
  // work and the interruption hold only the shared state.
  state->timer = scheduler_.schedule(seconds_, [state] { state->end(); });
}

Pause pause(Scheduler& scheduler, double seconds, PauseInterruption* interruption) {
  return Pause(scheduler, seconds, interruption);
}

}  // namespace textorra::platform
