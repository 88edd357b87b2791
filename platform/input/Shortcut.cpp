/*
 * Joins the German names of the set modifiers, in a fixed order, and the key's name with "+".
 * Modifier bits outside the four known ones leave no trace in the text.
 */
#include "platform/input/Shortcut.h"

#include "platform/input/KeyTable.h"

namespace textorra::platform {

std::string description(const Shortcut& shortcut) {
  std::string text;
  const auto add = [&text](std::string_view part) {
    if (!text.empty()) {
      text += '+';
    }
    text += part;
  };
  // The order Qt and the desktops use.
  if ((shortcut.modifiers & ModifierFlag::control) != 0) {
    add("Strg");
  }
  if ((shortcut.modifiers & ModifierFlag::option) != 0) {
    add("Alt");
  }
  if ((shortcut.modifiers & ModifierFlag::shift) != 0) {
    add("Umschalt");
  }
  if ((shortcut.modifiers & ModifierFlag::command) != 0) {
    add("Super");
  }
  if (const auto name = KeyTable::name(shortcut.keyCode)) {
    add(*name);
  } else {
    // Key 10 has no table row, so with control it reads "Strg+Taste 10".
    add("Taste " + std::to_string(shortcut.keyCode));
  }
  return text;
}

}  // namespace textorra::platform
