#pragma once

// The application's one channel for short messages: a capsule near the bottom of the main
// screen that never takes the keyboard or a click and disappears by itself.

#include <optional>
#include <string>

#include "app/shell/ToastPresenter.h"
#include "core/geometry/Geometry.h"
#include "platform/screens/Screens.h"

namespace textorra::app {

class Toast {
 public:
  // `scheduler` and `screens` must outlive the toast.
  Toast(Scheduler& scheduler, const platform::Screens& screens);

  // Shows `message`, replacing a toast still on screen.
  void show(const std::string& message);

  // Where a toast of `size` goes (Cocoa coordinates): centred on the main screen's visible
  // frame, 80 points above its bottom. Absent without a main screen.
  static std::optional<Point> origin(const Size& size, const std::optional<platform::Screen>& main);

 private:
  const platform::Screens& screens_;
  ToastPresenter presenter_;
};

}  // namespace textorra::app
