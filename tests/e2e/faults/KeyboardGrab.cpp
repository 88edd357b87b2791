/*
 * A private X connection, open for the object's lifetime, makes grabs by this process's other
 * connections count as foreign too.
 */
#include "tests/e2e/faults/KeyboardGrab.h"

#include <X11/Xlib.h>

namespace textorra::e2e {

KeyboardGrab::KeyboardGrab() : display_(XOpenDisplay(nullptr)) {}

KeyboardGrab::~KeyboardGrab() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

bool KeyboardGrab::heldElsewhere() {
  if (display_ == nullptr) {
    return false;
  }
  const int grabbed = XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync,
                                    GrabModeAsync, CurrentTime);
  if (grabbed == GrabSuccess) {
    XUngrabKeyboard(display_, CurrentTime);
    // Ungrabbing is only buffered by Xlib; unflushed, the probe itself would keep the keyboard.
    XSync(display_, False);
  }
  // Other refusals, such as GrabFrozen, give false.
  return grabbed == AlreadyGrabbed;
}

}  // namespace textorra::e2e
