#include "app/shell/ToastPresenter.h"

#include <utility>

namespace textorra::app {

ToastPresenter::ToastPresenter(Scheduler& scheduler, Show show)
    : scheduler_(scheduler), show_(std::move(show)) {}

ToastPresenter::~ToastPresenter() = default;

void ToastPresenter::show(const std::string& message) {
  // The old toast goes before the new one is made, so two are never on screen together.
  state_->current.reset();
  state_->current = show_(message);
  const unsigned long generation = ++state_->generation;
  std::weak_ptr<State> weak = state_;
  scheduler_.schedule(visibleSeconds, [weak, generation] {
    const auto state = weak.lock();
    if (state && state->generation == generation) {
      state->current.reset();
    }
  });
}

}  // namespace textorra::app
