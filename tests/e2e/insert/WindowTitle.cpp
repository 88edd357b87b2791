/*
 * Reads a window's _NET_WM_NAME through an X display opened for this one call; without a display
 * the answer is none.
 */
#include "tests/e2e/insert/WindowTitle.h"

#include <X11/Xlib.h>

#include "platform/x11/Properties.h"
#include "platform/x11/X11Display.h"

namespace textorra::e2e {

std::optional<std::string> windowTitle(std::uint64_t window) {
  const auto display = platform::x11::openDisplay();
  if (!display) {
    return std::nullopt;
  }
  return platform::x11::text(display.get(), static_cast<Window>(window),
                             platform::x11::atom(display.get(), "_NET_WM_NAME"));
}

}  // namespace textorra::e2e
