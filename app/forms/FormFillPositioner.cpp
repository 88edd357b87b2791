/*
 * Places the form-fill window and hands the keyboard back when it closes. show() and orderOut()
 * are tied together by shown_, which records that a hand-back is still due.
 */
#include "app/forms/FormFillPositioner.h"

#include <utility>

#include "app/panel/PanelPositioner.h"

namespace textorra::app {

FormFillPositioner::FormFillPositioner(PanelWindow& window, const platform::Screens& screens,
                                       std::function<void()> returnKeyboard)
    : window_(window), screens_(screens), returnKeyboard_(std::move(returnKeyboard)) {}

void FormFillPositioner::show() {
  if (const auto screen = screenContaining(screens_, screens_.mouseLocation())) {
    const Rect& visible = screen->visibleFrame;
    const Rect current = window_.frame();
    // The window keeps its size. With a right edge at 1920 and a width of 640, x becomes 1920 -
    // 640 - 24 = 1256.
    window_.setFrame({visible.maxX() - current.width - kMargin,
                      visible.maxY() - current.height - kMargin, current.width, current.height});
  }
  shown_ = true;
  window_.makeKeyAndOrderFront();
}

void FormFillPositioner::orderOut() {
  window_.orderOut();
  // The flag is cleared before the callback runs, so a repeated orderOut(), even from inside it,
  // returns the keyboard once.
  if (std::exchange(shown_, false)) {
    returnKeyboard_();
  }
}

}  // namespace textorra::app
