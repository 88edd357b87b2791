#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace textorra::platform::x11 {

struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

// A connection of its own to the X server of $DISPLAY; null when there is none.
DisplayPtr openWorkspaceDisplay();

// Catches the X errors of the requests made on one display by this thread while it
// lives, instead of Xlib's default of ending the process (a window may vanish at any
// moment). Errors of other displays or threads go to the handler that was there before.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Whether a request made so far failed (waits for the server's answers).
  bool failed();

 private:
  Display* display_;
  Display* outer_;
  bool outerFailed_;
};

Atom atom(Display* display, const char* name);

// Properties of a window; none when it is missing, of another type, or the window is gone.
std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window, Atom property,
                                                    Atom type);
std::optional<std::string> text(Display* display, Window window, Atom property);
// The class part of WM_CLASS.
std::optional<std::string> windowClass(Display* display, Window window);

}  // namespace textorra::platform::x11
