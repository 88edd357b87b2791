#pragma once

#include <memory>

#include "platform/x11/X11Display.h"

namespace textorra::platform {

// What a panel window needs of the X11 window manager that Qt's window flags do not say.
// Uses a display connection of its own; the window ids are Qt's native ones.
class X11PanelWindow {
 public:
  // Null when the application does not run on X11 or the display cannot be opened.
  static std::unique_ptr<X11PanelWindow> open();

  // Asks the window manager to show the window on every workspace, above other windows
  // and outside task bars and pagers. Window managers drop these marks when a window is
  // hidden, and erase what was written on a window they are still letting go of, so this
  // is asked each time the window has been shown and is managed again.
  void markShown(unsigned long window);

 private:
  explicit X11PanelWindow(x11::DisplayConnection display);

  x11::DisplayConnection display_;
};

}  // namespace textorra::platform
