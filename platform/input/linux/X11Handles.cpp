/*
 * Opens and closes display connections, finds Num Lock's modifier bit and collects protocol
 * errors. Traps form a per-thread stack linked through outer_, so they must end in reverse order
 * of creation. The handler gives an error to the innermost trap of its display.
 */
#include "platform/input/linux/X11Handles.h"

#include <X11/keysym.h>

namespace textorra::platform::x11 {

namespace {

struct ModifierKeymapDeleter {
  void operator()(XModifierKeymap* keymap) const { XFreeModifiermap(keymap); }
};

thread_local ErrorTrap* innermostTrap = nullptr;

}  // namespace

void DisplayCloser::operator()(_XDisplay* display) const {
  XCloseDisplay(display);
}

DisplayConnection openDisplay() {
  return DisplayConnection(XOpenDisplay(nullptr));
}

unsigned int numLockMask(Display* display) {
  const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
  // Unused slots of the modifier map hold 0 and would match a keycode of 0.
  if (numLock == 0) {
    return 0;
  }
  const std::unique_ptr<XModifierKeymap, ModifierKeymapDeleter> keymap(
      XGetModifierMapping(display));
  if (!keymap || keymap->max_keypermod <= 0) {
    return 0;
  }
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int slot = 0; slot < keymap->max_keypermod; ++slot) {
      // Each modifier owns a row of max_keypermod slots: with 4 per row, a match at index 17 is in
      // row 4, so the mask is 16.
      if (keymap->modifiermap[modifier * keymap->max_keypermod + slot] == numLock) {
        return 1U << static_cast<unsigned int>(modifier);
      }
    }
  }
  return 0;
}

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), outer_(innermostTrap), previousHandler_(nullptr) {
  // Requests sent before the trap must not report into it.
  XSync(display_, False);
  innermostTrap = this;
  previousHandler_ = XSetErrorHandler(&ErrorTrap::handle);
}

ErrorTrap::~ErrorTrap() {
  // Errors arrive late; the sync collects those of the last requests while this trap still catches
  // them.
  XSync(display_, False);
  XSetErrorHandler(previousHandler_);
  innermostTrap = outer_;
}

std::optional<unsigned char> ErrorTrap::sync() {
  XSync(display_, False);
  return firstError_;
}

int ErrorTrap::handle(Display* display, XErrorEvent* event) {
  for (ErrorTrap* trap = innermostTrap; trap != nullptr; trap = trap->outer_) {
    if (trap->display_ == display) {
      if (!trap->firstError_) {
        trap->firstError_ = event->error_code;
      }
      return 0;
    }
  }
  // Not ours: the handler that was there before the outermost trap decides.
  ErrorTrap* outermost = innermostTrap;
  // A nested trap's previousHandler_ is handle itself, and calling it would recurse without end.
  while (outermost != nullptr && outermost->outer_ != nullptr) {
    outermost = outermost->outer_;
  }
  if (outermost != nullptr && outermost->previousHandler_ != nullptr) {
    return outermost->previousHandler_(display, event);
  }
  return 0;
}

}  // namespace textorra::platform::x11
