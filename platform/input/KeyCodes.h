#pragma once

// The application's key vocabulary: virtual key codes (positions on an ANSI keyboard, as
// the application's settings store them) and modifier flag bits. The Linux backends
// translate both; see KeyTable.h and ModifierMapping.h.

#include <cstdint>

namespace textorra::platform {

using VirtualKeyCode = std::uint16_t;
using ModifierFlags = std::uint64_t;

namespace VirtualKey {
inline constexpr VirtualKeyCode a = 0;
inline constexpr VirtualKeyCode c = 8;
inline constexpr VirtualKeyCode v = 9;
inline constexpr VirtualKeyCode x = 7;
inline constexpr VirtualKeyCode returnKey = 36;
inline constexpr VirtualKeyCode tab = 48;
inline constexpr VirtualKeyCode space = 49;
inline constexpr VirtualKeyCode deleteKey = 51;  // backspace
inline constexpr VirtualKeyCode escape = 53;
inline constexpr VirtualKeyCode forwardDelete = 117;
inline constexpr VirtualKeyCode leftArrow = 123;
inline constexpr VirtualKeyCode rightArrow = 124;
inline constexpr VirtualKeyCode downArrow = 125;
inline constexpr VirtualKeyCode upArrow = 126;
}  // namespace VirtualKey

namespace ModifierFlag {
inline constexpr ModifierFlags shift = 0x20000;
inline constexpr ModifierFlags control = 0x40000;
inline constexpr ModifierFlags option = 0x80000;
inline constexpr ModifierFlags command = 0x100000;
// The four bits above; every other bit (Caps Lock, the function key, …) is ignored.
inline constexpr ModifierFlags relevant = shift | control | option | command;
}  // namespace ModifierFlag

}  // namespace textorra::platform
