#pragma once

// Turning a key press in one of our own windows into a shortcut, for recording one.

#include <Qt>
#include <cstdint>
#include <optional>

#include "platform/input/Shortcut.h"

class QKeyEvent;

namespace textorra::platform::QtKeyEvents {

// The shortcut a key press makes: the key from its keysym (Qt's native virtual key on X11;
// without one, from Qt's key code), the modifiers as Ctrl → control, Shift → shift,
// Alt → option, Super (Qt's Meta) → command. Absent while only modifiers are pressed and
// for keys without a virtual key code.
std::optional<Shortcut> shortcut(int qtKey, std::uint32_t nativeVirtualKey,
                                 Qt::KeyboardModifiers modifiers);
std::optional<Shortcut> shortcut(const QKeyEvent& event);

}  // namespace textorra::platform::QtKeyEvents
