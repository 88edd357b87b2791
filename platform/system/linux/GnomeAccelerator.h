#pragma once

#include <optional>
#include <string_view>

#include "platform/input/Shortcut.h"

namespace textorra::platform {

// The shortcut that a GNOME accelerator such as "<Shift><Super>space" names, in the
// application's key codes and modifier flags: Shift → shift, Control (also "Primary") →
// control, Alt (Mod1, Meta) → option, Super (Mod4, Hyper) → command. Absent for an
// accelerator that is empty, malformed or names a key the application has no code for.
std::optional<Shortcut> parseGnomeAccelerator(std::string_view accelerator);

}  // namespace textorra::platform
