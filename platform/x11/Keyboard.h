#pragma once

// Include only in .cpp files and after any Qt header (Xlib's macros).

#include <optional>

#include <X11/Xlib.h>

namespace textorra::platform::x11 {

// The modifier bit that Num Lock sets (usually Mod2); 0 when no key carries Num Lock.
unsigned int numLockMask(Display* display);

// A keycode of the keyboard map that no symbol and no modifier is on, the highest one;
// none when every keycode is in use. Each call is a round trip.
std::optional<KeyCode> spareKeycode(Display* display);

// Whether `keycode`'s first symbol is `keysym` in the server's map now.
bool keycodeProduces(Display* display, KeyCode keycode, KeySym keysym);

}  // namespace textorra::platform::x11
