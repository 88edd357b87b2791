#pragma once

// Include only in .cpp files and after any Qt header (Xlib's macros).

#include <optional>

#include <X11/Xlib.h>
#include <sys/types.h>

// Window-manager facts read from the X server, each a round trip.
namespace textorra::platform::x11 {

bool hasWindowManager(Display* display);
bool windowManagerSupports(Display* display, const char* hint);
// The active top-level client window; none when no window is active.
std::optional<Window> activeWindow(Display* display);
std::optional<pid_t> processOf(Display* display, Window window);
bool windowExists(Display* display, Window window);

// Where a top-level client window is shown, in root window pixels: its own area, and the
// window manager's frame around it with the decorations (its own area when it has none).
struct ShownGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
struct ClientGeometry {
  ShownGeometry client;
  ShownGeometry frame;
};
std::optional<ClientGeometry> geometryOf(Display* display, Window window);

}  // namespace textorra::platform::x11
