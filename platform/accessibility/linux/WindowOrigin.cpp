#include "platform/accessibility/linux/WindowOrigin.h"

#include <cmath>

namespace textorra::platform::atspi {

namespace {

// Positions and sizes from AT-SPI and X are whole device pixels; divided by a ratio they
// stay equal where they were.
constexpr double kSame = 0.5;

bool samePosition(const AXRect& a, const AXRect& b) {
  return std::abs(a.x - b.x) <= kSame && std::abs(a.y - b.y) <= kSame;
}

bool sameSize(const AXRect& a, const AXRect& b) {
  return std::abs(a.width - b.width) <= kSame && std::abs(a.height - b.height) <= kSame;
}

}  // namespace

std::optional<AXPoint> windowCoordinateOrigin(const std::optional<TopLevelExtents>& topLevel,
                                              const std::optional<XWindowGeometry>& xWindow) {
  if (!topLevel) {
    return std::nullopt;
  }
  if (topLevel->windowCoordinatesOnly) {
    return xWindow ? std::optional<AXPoint>(AXPoint{xWindow->client.x, xWindow->client.y})
                   : std::nullopt;
  }
  // Of the X window's size but at neither its place nor its frame's: the top level gives
  // window coordinates as screen coordinates. Of another size, the X window may be
  // another window of the application: it tells nothing then.
  if (xWindow &&
      (sameSize(topLevel->screen, xWindow->client) || sameSize(topLevel->screen, xWindow->frame)) &&
      !samePosition(topLevel->screen, xWindow->client) &&
      !samePosition(topLevel->screen, xWindow->frame)) {
    return AXPoint{xWindow->client.x, xWindow->client.y};
  }
  // A top level that gives its screen position as its window position too (LibreOffice's
  // main window after a click) has its window coordinates start there.
  if (samePosition(topLevel->screen, topLevel->window)) {
    return AXPoint{topLevel->screen.x, topLevel->screen.y};
  }
  return AXPoint{topLevel->screen.x - topLevel->window.x, topLevel->screen.y - topLevel->window.y};
}

AXRect placedOnScreen(const AXRect& screen, const std::optional<AXRect>& windowRelative,
                      const std::optional<AXPoint>& origin) {
  if (!windowRelative || !origin) {
    return screen;
  }
  const AXRect placed{windowRelative->x + origin->x, windowRelative->y + origin->y,
                      windowRelative->width, windowRelative->height};
  return samePosition(placed, screen) ? screen : placed;
}

}  // namespace textorra::platform::atspi
