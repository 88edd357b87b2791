// Where an object is shown on the screen, where its toolkit's screen coordinates are wrong.
#include <string>

#include "platform/accessibility/linux/AtspiSession.h"
#include "platform/accessibility/linux/WindowOrigin.h"
// Xlib's macros last.
#include "platform/x11/Windows.h"

namespace textorra::platform::atspi {

namespace {

AXRect inPoints(const x11::ShownGeometry& shown, double ratio) {
  // A ratio of zero or less counts as 1, which avoids a division by zero or mirrored coordinates;
  // at ratio 2, a width of 3000 pixels becomes 1500.
  const double by = ratio > 0 ? ratio : 1.0;
  return {shown.x / by, shown.y / by, shown.width / by, shown.height / by};
}

}  // namespace

std::optional<XWindowGeometry> AtspiSession::activeXWindowOf(pid_t pid, double pixelRatio) {
  // The connection is opened on first use and kept; after a failed open it stays null, so the next
  // call tries again.
  if (display_ == nullptr) {
    display_ = x11::openDisplay();
    if (display_ == nullptr) {
      return std::nullopt;
    }
  }
  Display* display = display_.get();
  const auto active = x11::activeWindow(display);
  // Only the active window is considered, so a process whose windows are all in the background
  // gets none.
  if (!active || x11::processOf(display, *active) != pid) {
    return std::nullopt;
  }
  const auto geometry = x11::geometryOf(display, *active);
  if (!geometry) {
    return std::nullopt;
  }
  return XWindowGeometry{inPoints(geometry->client, pixelRatio),
                         inPoints(geometry->frame, pixelRatio)};
}

// Gives the offset to add to coordinates read in the same system as `screen`; it is zero when a
// frame or the window cannot be read, which leaves them unchanged.
AXPoint AtspiSession::misplacementOf(AtspiAccessible* object, const AXRect& screen,
                                     double pixelRatio) {
  const auto windowRelative = frameOf(object, pixelRatio, ATSPI_COORD_TYPE_WINDOW);
  if (!windowRelative) {
    return {};
  }
  AccessiblePtr window = windowOf(object);
  if (window == nullptr) {
    return {};
  }
  const auto windowOnScreen = frameOf(window.get(), pixelRatio);
  const auto windowInItself = frameOf(window.get(), pixelRatio, ATSPI_COORD_TYPE_WINDOW);
  if (!windowOnScreen || !windowInItself) {
    return {};
  }
  const TopLevelExtents topLevel{*windowOnScreen, *windowInItself, isGtk4(object)};
  const auto pid = processOf(object);
  const auto xWindow = pid ? activeXWindowOf(*pid, pixelRatio) : std::nullopt;
  const AXRect placed =
      placedOnScreen(screen, windowRelative, windowCoordinateOrigin(topLevel, xWindow));
  // With `screen.x` at 10 and `placed.x` at 310 the offset is 300, and copyParameterized moves
  // text bounds from x 25 to 325.
  return {placed.x - screen.x, placed.y - screen.y};
}

}  // namespace textorra::platform::atspi
