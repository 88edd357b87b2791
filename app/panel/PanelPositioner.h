#pragma once

// Where the picker window goes and how it follows its content: next to the focused field
// on the screen that holds the field's centre, or on the mouse's screen; growing and
// shrinking with the view's preferred height; a loss of the keyboard while shown ends the
// picker session. Widget-free; main thread only.

#include <functional>
#include <optional>

#include "app/panel/PanelWindow.h"
#include "core/geometry/Geometry.h"
#include "platform/screens/Screens.h"

namespace textorra::app {

// The first screen, in the desktop's order, whose frame holds `point`; else the main
// screen; absent without screens.
std::optional<platform::Screen> screenContaining(const platform::Screens& screens, Point point);

class PanelPositioner {
 public:
  // `window` and `screens` must outlive the positioner.
  PanelPositioner(PanelWindow& window, const platform::Screens& screens,
                  std::function<void()> onCancel);

  // Places the window next to `anchor` (accessibility coordinates: from the primary
  // screen's top-left corner, y down) or, without one, on the mouse's screen, and makes
  // it key and front. Without a screen to place it on, it shows where it was.
  void show(const std::optional<Rect>& anchor);
  // Follows the view's preferred height; changes of half a point or less are ignored.
  void setContentHeight(double height);
  // The window lost the keyboard.
  void resignedKey();
  void hide();
  bool isVisible() const { return window_.isVisible(); }

  // The last placement's field and visible frame (Cocoa coordinates); both absent after a
  // placement without anchor.
  const std::optional<Rect>& anchorField() const { return anchorField_; }
  const std::optional<Rect>& anchorScreen() const { return anchorScreen_; }

 private:
  void placeAtMouse();

  PanelWindow& window_;
  const platform::Screens& screens_;
  std::function<void()> onCancel_;
  std::optional<Rect> anchorField_;
  std::optional<Rect> anchorScreen_;
  // Between show() and hide(). Hiding takes the keyboard away too, and some platforms
  // report that while the window still counts as visible: that loss is no cancel.
  bool shown_ = false;
};

}  // namespace textorra::app
