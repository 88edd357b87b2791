#pragma once

#include <memory>

#include "platform/input/linux/X11Connection.h"

namespace textorra::platform {

// What a panel window needs of the X11 window manager that Qt's window flags do not say.
// Uses a display connection of its own; the window ids are Qt's native ones.
class X11PanelWindow {
 public:
  // Null when the application does not run on X11 or the display cannot be opened.
  static std::unique_ptr<X11PanelWindow> open();

  // Marks the window, while it is unmapped, to show on every workspace, above other
  // windows and outside task bars and pagers, so the window manager sees the marks when it
  // takes the window on.
  void prepareToShow(unsigned long window);

  // Asks the window manager for the same marks once it manages the shown window. A window
  // manager that is still finishing an earlier hiding erases the marks written before the
  // showing; these requests come after it.
  void markShown(unsigned long window);

  // Gives the window the keyboard: asks the window manager, as a direct user request with
  // a current timestamp, to activate it; without a window manager, focuses it directly.
  void activate(unsigned long window);

 private:
  explicit X11PanelWindow(x11::DisplayConnection display);

  x11::DisplayConnection display_;
};

}  // namespace textorra::platform
