#pragma once

// Where the form-fill window goes and what its closing gives back: the top-right corner of
// the visible area of the screen under the mouse, 24 points from its edges; when it goes
// away, the keyboard returns to the form's window. Widget-free; main thread only.

#include <functional>

#include "app/panel/PanelWindow.h"
#include "platform/screens/Screens.h"

namespace textorra::app {

class FormFillPositioner {
 public:
  static constexpr double kMargin = 24;

  // `window` and `screens` must outlive the positioner. `returnKeyboard` activates the
  // form's window again.
  FormFillPositioner(PanelWindow& window, const platform::Screens& screens,
                     std::function<void()> returnKeyboard);

  // Places the window on the mouse's screen (else the main screen) and makes it key and
  // front; without any screen it shows where it is.
  void show();
  // Hides the window; if it was shown, the form's window gets the keyboard back.
  void orderOut();
  bool isVisible() const { return window_.isVisible(); }

 private:
  PanelWindow& window_;
  const platform::Screens& screens_;
  std::function<void()> returnKeyboard_;
  bool shown_ = false;
};

}  // namespace textorra::app
