/*
 * Turns modifier flags into the keys a synthetic stroke presses or the mask a grab uses, and
 * reduces an event's state to bits that can be compared with such a mask. The functions keep no
 * state; the Num Lock mask is passed in because the keyboard map decides which modifier bit
 * carries it.
 */
#include "platform/input/ModifierMapping.h"

#include <algorithm>

#include <X11/X.h>
#include <X11/keysym.h>

namespace textorra::platform::ModifierMapping {

std::vector<KeyTable::Keysym> syntheticModifierKeysyms(ModifierFlags flags) {
  std::vector<KeyTable::Keysym> keysyms;
  // One test covers both flags, so a stroke with control and command presses Control once.
  if ((flags & (ModifierFlag::control | ModifierFlag::command)) != 0) {
    keysyms.push_back(XK_Control_L);
  }
  if ((flags & ModifierFlag::option) != 0) {
    keysyms.push_back(XK_Alt_L);
  }
  if ((flags & ModifierFlag::shift) != 0) {
    keysyms.push_back(XK_Shift_L);
  }
  return keysyms;
}

std::vector<unsigned char> heldModifierKeys(std::span<const char, 32> keymap,
                                            std::span<const unsigned char> modifierMap,
                                            int keysPerModifier) {
  std::vector<unsigned char> held;
  // The division by the row width below needs a positive value.
  if (keysPerModifier <= 0) {
    return held;
  }
  const auto width = static_cast<std::size_t>(keysPerModifier);
  for (std::size_t index = 0; index < modifierMap.size(); ++index) {
    const unsigned char keycode = modifierMap[index];
    // Keycode 50, for example, is bit 2 of byte 6.
    const bool isDown = (static_cast<unsigned char>(keymap[keycode / 8]) >> (keycode % 8) & 1) != 0;
    // `index / width` is the modifier's row: with four keys per modifier, entries 4 to 7 belong to
    // Lock.
    if (index / width == LockMapIndex || keycode == 0 || !isDown ||
        std::find(held.begin(), held.end(), keycode) != held.end()) {
      continue;
    }
    held.push_back(keycode);
  }
  return held;
}

unsigned int grabModifierMask(ModifierFlags flags) {
  unsigned int mask = 0;
  if ((flags & ModifierFlag::control) != 0) {
    mask |= ControlMask;
  }
  if ((flags & ModifierFlag::shift) != 0) {
    mask |= ShiftMask;
  }
  if ((flags & ModifierFlag::option) != 0) {
    mask |= Mod1Mask;
  }
  if ((flags & ModifierFlag::command) != 0) {
    mask |= Mod4Mask;
  }
  return mask;
}

std::vector<unsigned int> lockMaskCombinations(unsigned int numLockMask) {
  std::vector<unsigned int> masks;
  for (const unsigned int mask :
       {0U, static_cast<unsigned int>(LockMask), numLockMask, numLockMask | LockMask}) {
    // Without a Num Lock modifier the mask is 0, and the four candidates shrink to 0 and LockMask.
    if (std::find(masks.begin(), masks.end(), mask) == masks.end()) {
      masks.push_back(mask);
    }
  }
  return masks;
}

unsigned int shortcutStateBits(unsigned int eventState, unsigned int numLockMask) {
  constexpr unsigned int keyModifiers =
      ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
  // With Num Lock on 0x10, a state of 0x114 (first button, Num Lock, Control) becomes 0x4.
  return eventState & keyModifiers & ~(LockMask | numLockMask);
}

}  // namespace textorra::platform::ModifierMapping
