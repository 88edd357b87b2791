#pragma once

// Include only in .cpp files and after any Qt header: Xlib defines macros (KeyPress, None,
// Bool, …) that collide with Qt's names.

#include <optional>

#include <X11/Xlib.h>

namespace textorra::platform::x11 {

// Collects the protocol errors of one display while it lives, instead of Xlib's default
// handler ending the process (a window may vanish at any moment). Xlib has a single
// process-wide error handler without a context argument: ours is installed once and
// never swapped, and finds the innermost live trap of the failing display, whichever
// thread reads the error. Errors of displays without a trap go to the handler that was
// there before. Traps nest; a display is trapped by the thread that uses it.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits until the server has handled every request sent so far and returns the code of
  // the first error it reported since the trap was set (BadAccess, BadWindow, …).
  std::optional<unsigned char> sync();

 private:
  friend struct TrapRegistry;

  Display* display_;
  std::optional<unsigned char> firstError_;
};

}  // namespace textorra::platform::x11
