#pragma once

// Which toast is on screen and for how long: one at a time, a new one replaces the current
// one at once (messages are not queued), and each disappears `visibleSeconds` after it was
// shown unless a newer one has replaced it meanwhile. Widget-free; the window is made by
// the function given at construction. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/seams/Scheduler.h"

namespace textorra::app {

class ToastPresenter {
 public:
  // A toast on screen; destroying it takes it off the screen.
  class Shown {
   public:
    virtual ~Shown() = default;
  };
  using Show = std::function<std::unique_ptr<Shown>(const std::string& message)>;

  static constexpr double visibleSeconds = 1.8;

  // `scheduler` must outlive the presenter.
  ToastPresenter(Scheduler& scheduler, Show show);
  ~ToastPresenter();
  ToastPresenter(const ToastPresenter&) = delete;
  ToastPresenter& operator=(const ToastPresenter&) = delete;

  void show(const std::string& message);

 private:
  struct State {
    std::unique_ptr<Shown> current;
    unsigned long generation = 0;
  };

  Scheduler& scheduler_;
  Show show_;
  // Shared with the pending hides, which find it gone when the presenter is.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace textorra::app
