/*
 * Mirrors y about the primary screen's bottom edge; the two functions are inverses.
 */
#include "platform/screens/CocoaCoordinates.h"

namespace textorra::platform::CocoaCoordinates {

Rect fromDesktop(const Rect& desktopRect, const Rect& primary) {
  // With a 1080-high primary at 0,0, a rect at y 100, height 200 gets y 780.
  return {desktopRect.x - primary.x, primary.maxY() - desktopRect.maxY(), desktopRect.width,
          desktopRect.height};
}

Rect toDesktop(const Rect& cocoaRect, const Rect& primary) {
  return {cocoaRect.x + primary.x, primary.maxY() - cocoaRect.maxY(), cocoaRect.width,
          cocoaRect.height};
}

}  // namespace textorra::platform::CocoaCoordinates
