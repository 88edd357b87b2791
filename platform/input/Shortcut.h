#pragma once

// Global keyboard shortcuts: a key with modifiers, and the application's named shortcuts
// with their defaults.

#include <string>
#include <string_view>

#include "platform/input/KeyCodes.h"

namespace textorra::platform {

struct Shortcut {
  VirtualKeyCode keyCode = 0;
  ModifierFlags modifiers = 0;

  bool operator==(const Shortcut&) const = default;
};

// A shortcut the user can record under a name; the default applies until they do.
struct ShortcutName {
  std::string_view rawName;
  Shortcut defaultShortcut;

  static const ShortcutName openPanel;
  static const ShortcutName fillForm;

  bool operator==(const ShortcutName&) const = default;
};

inline constexpr ShortcutName ShortcutName::openPanel{"openPanel",
                                                      {VirtualKey::space, ModifierFlag::control}};
inline constexpr ShortcutName ShortcutName::fillForm{
    "fillForm", {VirtualKey::space, ModifierFlag::control | ModifierFlag::shift}};

// The shortcut as a Linux user reads it: "Strg+Leertaste", "Strg+Alt+Umschalt+Super+V".
// A key without a name is shown by its code ("Taste 10").
std::string description(const Shortcut& shortcut);

}  // namespace textorra::platform
