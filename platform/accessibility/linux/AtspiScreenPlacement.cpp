// Where an object is shown on the screen, where its toolkit's screen coordinates are wrong.
#include <string>

#include "platform/accessibility/linux/AtspiSession.h"
#include "platform/accessibility/linux/WindowOrigin.h"
// Xlib's macros last.
#include "platform/x11/Windows.h"

namespace textorra::platform::atspi {

namespace {

AXRect inPoints(const x11::ShownGeometry& shown, double ratio) {
  const double by = ratio > 0 ? ratio : 1.0;
  return {shown.x / by, shown.y / by, shown.width / by, shown.height / by};
}

}  // namespace

std::optional<XWindowGeometry> AtspiSession::activeXWindowOf(pid_t pid, double pixelRatio) {
  if (display_ == nullptr) {
    display_ = x11::openDisplay();
    if (display_ == nullptr) {
      return std::nullopt;
    }
  }
  Display* display = display_.get();
  const auto active = x11::activeWindow(display);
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

std::optional<AXPoint> AtspiSession::windowOriginOf(AtspiAccessible* window,
                                                    AtspiAccessible* object, double pixelRatio) {
  const auto windowOnScreen = frameOf(window, pixelRatio);
  const auto windowInItself = frameOf(window, pixelRatio, ATSPI_COORD_TYPE_WINDOW);
  if (!windowOnScreen || !windowInItself) {
    return std::nullopt;
  }
  const TopLevelExtents topLevel{*windowOnScreen, *windowInItself, isGtk4(object)};
  const auto pid = processOf(object);
  const auto xWindow = pid ? activeXWindowOf(*pid, pixelRatio) : std::nullopt;
  return windowCoordinateOrigin(topLevel, xWindow);
}

AXPoint AtspiSession::misplacementOf(AtspiAccessible* object, const AXRect& screen,
                                     double pixelRatio) {
  const auto windowRelative = frameOf(object, pixelRatio, ATSPI_COORD_TYPE_WINDOW);
  if (!windowRelative) {
    return {};
  }
  AccessiblePtr window = windowOf(object, windowsOfRequest_);
  if (window == nullptr) {
    return {};
  }
  std::optional<AXPoint> origin;
  if (windowsOfRequest_ != nullptr) {
    // Asked once for each window of the request.
    const std::string key = busNameOf(window.get()) + pathOf(window.get());
    auto known = windowsOfRequest_->origins.find(key);
    if (known == windowsOfRequest_->origins.end()) {
      known =
          windowsOfRequest_->origins.emplace(key, windowOriginOf(window.get(), object, pixelRatio))
              .first;
    }
    origin = known->second;
  } else {
    origin = windowOriginOf(window.get(), object, pixelRatio);
  }
  const AXRect placed = placedOnScreen(screen, windowRelative, origin);
  return {placed.x - screen.x, placed.y - screen.y};
}

}  // namespace textorra::platform::atspi
