#include "platform/x11/Keyboard.h"

#include <memory>

#include <X11/keysym.h>

namespace textorra::platform::x11 {

namespace {

struct ModifierKeymapDeleter {
  void operator()(XModifierKeymap* keymap) const { XFreeModifiermap(keymap); }
};

}  // namespace

unsigned int numLockMask(Display* display) {
  const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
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
      if (keymap->modifiermap[modifier * keymap->max_keypermod + slot] == numLock) {
        return 1U << static_cast<unsigned int>(modifier);
      }
    }
  }
  return 0;
}

}  // namespace textorra::platform::x11
