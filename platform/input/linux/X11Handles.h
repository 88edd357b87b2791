#pragma once

// Owning handles and helpers for Xlib. Include this only in .cpp files and after any Qt
// header: Xlib defines macros (KeyPress, None, Bool, …) that collide with Qt's names.

#include <memory>
#include <optional>

#include <X11/Xlib.h>

#include "platform/input/linux/X11Connection.h"

namespace textorra::platform::x11 {

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};
// Memory that Xlib hands out and XFree releases.
template <typename T>
using XPointer = std::unique_ptr<T, XFreeDeleter>;

// The modifier bit that Num Lock sets (usually Mod2); 0 when no key carries Num Lock.
unsigned int numLockMask(Display* display);

// Collects the protocol errors of one display while it lives, instead of Xlib's default
// handler ending the process. Xlib has a single process-wide error handler without a
// context argument, so the active traps are kept per thread; errors of other displays go
// on to the handler that was installed before. Traps nest; each is used on one thread.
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
  static int handle(Display* display, XErrorEvent* event);

  Display* display_;
  ErrorTrap* outer_;
  int (*previousHandler_)(Display*, XErrorEvent*);
  std::optional<unsigned char> firstError_;
};

}  // namespace textorra::platform::x11
