#pragma once

#include <optional>

#include "platform/accessibility/AXValue.h"

// Where an element lies on the screen when its toolkit's screen coordinates are not what
// they claim. AT-SPI gives each element's extents twice: on the screen and relative to its
// top-level window. Some toolkits get the first wrong: GTK 4 has no screen coordinates and
// answers with window coordinates for both; LibreOffice's main windows give positions off
// by the title bar, and by a different amount after a click. Their window coordinates are
// right, so the element lies at its window coordinates plus the origin of the window's
// coordinates on the screen, which the top-level window tells (or the X window, where the
// top-level's own screen extents are window coordinates too).
namespace textorra::platform::atspi {

// What AT-SPI says of an element's top-level window.
struct TopLevelExtents {
  AXRect screen;  // in screen coordinates, as the toolkit gives them
  AXRect window;  // in its own window's coordinates
  // The toolkit has no screen coordinates at all (GTK 4).
  bool windowCoordinatesOnly = false;
};

// The X window showing the top level, in screen coordinates: the client window, and the
// window manager's frame around it with the decorations (the same as the client without).
struct XWindowGeometry {
  AXRect client;
  AXRect frame;
};

// The screen position of the top level's window coordinates' origin: the X client window's
// origin where the toolkit has no screen coordinates, or where the top level's screen
// extents sit at neither the X window's nor its frame's position although their size is the
// X window's; else what the top level's two extents tell. None without the top level's
// extents, and for a window-coordinates-only toolkit without the X window.
std::optional<AXPoint> windowCoordinateOrigin(const std::optional<TopLevelExtents>& topLevel,
                                              const std::optional<XWindowGeometry>& xWindow);

// An element's extents on the screen: its window extents moved to `origin` where its screen
// extents lie elsewhere; its screen extents as they are without either.
AXRect placedOnScreen(const AXRect& screen, const std::optional<AXRect>& windowRelative,
                      const std::optional<AXPoint>& origin);

}  // namespace textorra::platform::atspi
