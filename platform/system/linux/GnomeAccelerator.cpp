/*
 * Turns an accelerator string into a shortcut by stripping the bracketed modifiers off its front,
 * then looking up what is left as an X11 key name. A failure at any step makes the whole result
 * absent, never a shortcut with parts missing.
 */
#include "platform/system/linux/GnomeAccelerator.h"

#include <algorithm>
#include <array>
#include <string>

#include <X11/Xlib.h>

#include "platform/input/KeyTable.h"

namespace textorra::platform {

namespace {

struct ModifierName {
  std::string_view name;  // lower case
  ModifierFlags flag;
};

constexpr std::array kModifierNames{
    ModifierName{"shift", ModifierFlag::shift},     ModifierName{"control", ModifierFlag::control},
    ModifierName{"ctrl", ModifierFlag::control},    ModifierName{"ctl", ModifierFlag::control},
    ModifierName{"primary", ModifierFlag::control}, ModifierName{"alt", ModifierFlag::option},
    ModifierName{"mod1", ModifierFlag::option},     ModifierName{"meta", ModifierFlag::option},
    ModifierName{"super", ModifierFlag::command},   ModifierName{"mod4", ModifierFlag::command},
    ModifierName{"hyper", ModifierFlag::command},
};

std::optional<ModifierFlags> modifierNamed(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    // Lowers ASCII letters only, whatever the locale: 'S' is 83 and becomes 115, 's'.
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  for (const auto& modifier : kModifierNames) {
    if (modifier.name == lower) {
      return modifier.flag;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Shortcut> parseGnomeAccelerator(std::string_view accelerator) {
  ModifierFlags modifiers = 0;
  std::string_view rest = accelerator;
  while (!rest.empty() && rest.front() == '<') {
    const auto close = rest.find('>');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    // For "<Shift>" the bracket closes at 6, so the name is the 5 characters from index 1. An
    // empty "<>" matches no name and is refused.
    const auto flag = modifierNamed(rest.substr(1, close - 1));
    if (!flag) {
      return std::nullopt;
    }
    modifiers |= *flag;
    rest.remove_prefix(close + 1);
  }
  if (rest.empty()) {
    return std::nullopt;
  }
  // Xlib needs a null-terminated string, which a string_view does not promise.
  const std::string keyName(rest);
  const KeySym keysym = XStringToKeysym(keyName.c_str());
  if (keysym == NoSymbol) {
    return std::nullopt;
  }
  const auto key = KeyTable::virtualKey(static_cast<KeyTable::Keysym>(keysym));
  if (!key) {
    return std::nullopt;
  }
  return Shortcut{*key, modifiers};
}

}  // namespace textorra::platform
