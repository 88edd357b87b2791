#pragma once

// The one table between the application's virtual key codes and X keysyms, with the
// German name of each key for shortcut descriptions.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/input/KeyCodes.h"

namespace textorra::platform::KeyTable {

// An X keysym. Keysyms fit in 29 bits; a fixed-width type keeps X headers out of here.
using Keysym = std::uint32_t;

// The keysym the key produces without modifiers on a US layout; absent for codes that
// have no key here.
std::optional<Keysym> keysym(VirtualKeyCode key);

// The key that produces `keysym`. Shifted forms of a key (upper-case letters, the
// left tab of Shift-Tab) count as that key.
std::optional<VirtualKeyCode> virtualKey(Keysym keysym);

// The key's German name as shortcut descriptions show it ("V", "Leertaste", "Links").
std::optional<std::string_view> name(VirtualKeyCode key);

}  // namespace textorra::platform::KeyTable
