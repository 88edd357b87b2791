#pragma once

// Include only in .cpp files and after any Qt header (Xlib's macros).

#include <X11/Xlib.h>

namespace textorra::platform::x11 {

// The modifier bit that Num Lock sets (usually Mod2); 0 when no key carries Num Lock.
unsigned int numLockMask(Display* display);

}  // namespace textorra::platform::x11
