#pragma once

// A window's title as the window manager shows it (_NET_WM_NAME). Kept apart from the
// tests because Xlib's macros collide with GoogleTest's names.

#include <cstdint>
#include <optional>
#include <string>

namespace textorra::e2e {

// None when the window is gone or has no title.
std::optional<std::string> windowTitle(std::uint64_t window);

}  // namespace textorra::e2e
