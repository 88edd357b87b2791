#pragma once

// The key that pastes the clipboard where an application has the keyboard. Everywhere it
// is Ctrl+V, except in terminals: there Ctrl+V means "insert the next key literally", so
// nothing would arrive and the user's next Return would type ^M. Terminals paste with
// Ctrl+Shift+V, and the bare ones have no key that pastes the clipboard at all.

#include <optional>
#include <string>
#include <string_view>

#include "platform/input/KeyCodes.h"

namespace textorra::app {

struct PasteKey {
  platform::VirtualKeyCode key = platform::VirtualKey::v;
  platform::ModifierFlags flags = platform::ModifierFlag::command;
  // How the notices name it.
  std::string_view name = "Strg+V";

  // Ctrl+V.
  static PasteKey standard() { return {}; }
  // Ctrl+Shift+V.
  static PasteKey terminal() {
    return {platform::VirtualKey::v,
            platform::ModifierFlag::control | platform::ModifierFlag::shift, "Strg+Umschalt+V"};
  }

  friend bool operator==(const PasteKey&, const PasteKey&) = default;
};

// The role the accessibility layer gives a terminal's screen.
inline constexpr std::string_view kTerminalRole = "AXTerminal";

// The paste key for the element that had the keyboard, from the class of its window
// (WM_CLASS) and its role, each when known. None for a terminal that has no key that
// pastes the clipboard: whatever is typed there arrives as a control character.
std::optional<PasteKey> pasteKeyFor(const std::optional<std::string>& windowClass,
                                    const std::optional<std::string>& fieldRole);

}  // namespace textorra::app
