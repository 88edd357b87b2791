/*
 * Looks up modifier bits and keycodes in the keyboard tables of the X server. The tables come from
 * Xlib as allocated memory and are held by owners that free them on each return path. No error
 * trap is set here, so X errors go to whatever trap or handler the caller has in place.
 */
#include "platform/x11/Keyboard.h"

#include <algorithm>
#include <memory>
#include <span>

#include <X11/keysym.h>

#include "platform/x11/Properties.h"

namespace textorra::platform::x11 {

namespace {

struct ModifierKeymapDeleter {
  void operator()(XModifierKeymap* keymap) const { XFreeModifiermap(keymap); }
};
using ModifierKeymap = std::unique_ptr<XModifierKeymap, ModifierKeymapDeleter>;

// The keycodes the modifier map holds, 0 for an empty slot.
std::span<const KeyCode> modifierKeycodes(const ModifierKeymap& keymap) {
  if (!keymap || keymap->max_keypermod <= 0) {
    return {};
  }
  // Eight modifiers share one flat array, so 4 slots per modifier make 32 entries. The span points
  // into the keymap and must not outlive it.
  return {keymap->modifiermap, static_cast<std::size_t>(8 * keymap->max_keypermod)};
}

}  // namespace

unsigned int numLockMask(Display* display) {
  const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
  // Has to be ruled out first: 0 also marks an empty slot in the modifier map, so the search below
  // would match one.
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
        // The row is the bit number: a hit in row 4 gives 1 << 4 = 16, which is Mod2Mask.
        return 1U << static_cast<unsigned int>(modifier);
      }
    }
  }
  return 0;
}

std::optional<KeyCode> spareKeycode(Display* display) {
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  if (first < 1 || last < first) {
    return std::nullopt;
  }
  int perKeycode = 0;
  const XPointer<KeySym> symbols(
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode));
  if (!symbols || perKeycode < 1) {
    return std::nullopt;
  }
  const ModifierKeymap modifiers(XGetModifierMapping(display));
  const auto modifierKeys = modifierKeycodes(modifiers);
  // From the top: the low keycodes are the ones keyboards really have.
  for (int keycode = last; keycode >= first; --keycode) {
    // With first at 8 and 7 symbols per keycode, the row of keycode 255 starts at (255 - 8) * 7 =
    // 1729.
    const std::span<const KeySym> keysyms(
        symbols.get() + static_cast<std::size_t>(keycode - first) * perKeycode,
        static_cast<std::size_t>(perKeycode));
    const bool empty = std::all_of(keysyms.begin(), keysyms.end(),
                                   [](KeySym keysym) { return keysym == NoSymbol; });
    // A key can act as a modifier without carrying a symbol, so an empty row alone does not make
    // it spare.
    if (empty &&
        std::find(modifierKeys.begin(), modifierKeys.end(), keycode) == modifierKeys.end()) {
      return static_cast<KeyCode>(keycode);
    }
  }
  return std::nullopt;
}

bool keycodeProduces(Display* display, KeyCode keycode, KeySym keysym) {
  int perKeycode = 0;
  const XPointer<KeySym> symbols(XGetKeyboardMapping(display, keycode, 1, &perKeycode));
  return symbols && perKeycode >= 1 && symbols.get()[0] == keysym;
}

}  // namespace textorra::platform::x11
