#include "platform/input/linux/XTestKeyStrokePoster.h"

#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/input/KeyTable.h"
#include "platform/input/ModifierMapping.h"
#include "platform/x11/ErrorTrap.h"

namespace textorra::platform {

namespace {

Q_LOGGING_CATEGORY(lcKeys, "textorra.input.keys")

struct PhysicalKey {
  KeyCode keycode = 0;
  bool needsShift = false;  // the keysym sits on the shifted level of its key
};

std::optional<PhysicalKey> physicalKey(Display* display, KeySym keysym) {
  const KeyCode keycode = XKeysymToKeycode(display, keysym);
  if (keycode == 0) {
    return std::nullopt;
  }
  for (int group = 0; group < XkbNumKbdGroups; ++group) {
    for (int level = 0; level < 2; ++level) {
      if (XkbKeycodeToKeysym(display, keycode, group, level) == keysym) {
        return PhysicalKey{keycode, level == 1};
      }
    }
  }
  return PhysicalKey{keycode, false};
}

struct ModifierKeymapDeleter {
  void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};

std::vector<KeyCode> heldModifierKeys(Display* display) {
  std::array<char, 32> keymap{};
  XQueryKeymap(display, keymap.data());
  const std::unique_ptr<XModifierKeymap, ModifierKeymapDeleter> map(XGetModifierMapping(display));
  if (!map) {
    return {};
  }
  const std::span<const unsigned char> keys(map->modifiermap,
                                            static_cast<std::size_t>(8 * map->max_keypermod));
  return ModifierMapping::heldModifierKeys(keymap, keys, map->max_keypermod);
}

}  // namespace

std::unique_ptr<XTestKeyStrokePoster> XTestKeyStrokePoster::open() {
  auto display = x11::openDisplay();
  if (!display) {
    qCWarning(lcKeys) << "no X display: synthetic key strokes are unavailable";
    return nullptr;
  }
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) {
    qCWarning(lcKeys) << "the X server lacks the XTest extension";
    return nullptr;
  }
  return std::unique_ptr<XTestKeyStrokePoster>(new XTestKeyStrokePoster(std::move(display)));
}

XTestKeyStrokePoster::XTestKeyStrokePoster(x11::DisplayConnection display)
    : display_(std::move(display)) {}

void XTestKeyStrokePoster::post(VirtualKeyCode key, ModifierFlags flags) {
  Display* display = display_.get();
  const auto keysym = KeyTable::keysym(key);
  const auto target = keysym ? physicalKey(display, *keysym) : std::nullopt;
  if (!target) {
    qCWarning(lcKeys) << "skipping a stroke of key" << key << ": not on this keyboard";
    return;
  }
  auto modifierKeysyms = ModifierMapping::syntheticModifierKeysyms(flags);
  if (target->needsShift && std::find(modifierKeysyms.begin(), modifierKeysyms.end(), XK_Shift_L) ==
                                modifierKeysyms.end()) {
    modifierKeysyms.push_back(XK_Shift_L);
  }
  std::vector<KeyCode> modifiers;
  for (const KeyTable::Keysym modifierKeysym : modifierKeysyms) {
    const KeyCode keycode = XKeysymToKeycode(display, modifierKeysym);
    if (keycode == 0) {
      // Without its modifier the stroke would type something else: skip it whole.
      qCWarning(lcKeys) << "skipping a stroke of key" << key << ": a modifier is missing";
      return;
    }
    modifiers.push_back(keycode);
  }

  x11::ErrorTrap trap(display);
  bool complete = true;
  // A modifier the user still holds would join the stroke: Ctrl+V would arrive as
  // Ctrl+Shift+V and the arrows would select. It is let go for good, not pressed again
  // afterwards, which could leave it stuck once the user lets go of the real key.
  for (const KeyCode held : heldModifierKeys(display)) {
    complete = XTestFakeKeyEvent(display, held, False, CurrentTime) != 0 && complete;
  }
  std::vector<KeyCode> pressed;
  for (const KeyCode modifier : modifiers) {
    if (XTestFakeKeyEvent(display, modifier, True, CurrentTime) == 0) {
      complete = false;
      break;
    }
    pressed.push_back(modifier);
  }
  if (complete && XTestFakeKeyEvent(display, target->keycode, True, CurrentTime) != 0) {
    complete = XTestFakeKeyEvent(display, target->keycode, False, CurrentTime) != 0;
  } else {
    complete = false;
  }
  // Held modifiers are always let go, or the user's next key would carry them.
  for (auto modifier = pressed.rbegin(); modifier != pressed.rend(); ++modifier) {
    complete = XTestFakeKeyEvent(display, *modifier, False, CurrentTime) != 0 && complete;
  }
  if (const auto error = trap.sync(); error || !complete) {
    qCWarning(lcKeys) << "the stroke of key" << key << "was not delivered completely";
  }
}

}  // namespace textorra::platform
