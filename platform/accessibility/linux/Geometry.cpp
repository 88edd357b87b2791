/*
 * Pure arithmetic that turns device pixels into points and derives zero-width caret rectangles
 * from the boxes of neighbouring characters.
 */
#include "platform/accessibility/linux/Geometry.h"

namespace textorra::platform::atspi {

AXRect toPoints(const DeviceRect& rect, double devicePixelRatio) {
  // At a ratio of 1.5, x = 300 becomes 200.
  const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  return {rect.x / ratio, rect.y / ratio, rect.width / ratio, rect.height / ratio};
}

std::optional<AXRect> knownRectInPoints(const DeviceRect& rect, double devicePixelRatio) {
  // A zero size passes: only negative ones mean unknown.
  if (rect.width < 0 || rect.height < 0) {
    return std::nullopt;
  }
  return toPoints(rect, devicePixelRatio);
}

std::optional<AXRect> caretBounds(const std::optional<AXRect>& characterAtOffset,
                                  const std::optional<AXRect>& characterBefore) {
  if (characterAtOffset && characterAtOffset->height > 0) {
    return AXRect{characterAtOffset->x, characterAtOffset->y, 0, characterAtOffset->height};
  }
  if (characterBefore && characterBefore->height > 0) {
    // A character at x = 10 with width 8 puts the caret at 18.
    return AXRect{characterBefore->x + characterBefore->width, characterBefore->y, 0,
                  characterBefore->height};
  }
  return std::nullopt;
}

std::optional<AXRect> caretBoundsAfterLineBreak(const AXRect& lineBreak,
                                                const std::optional<AXRect>& firstCharacter) {
  // Written as a negation so that a NaN height is refused too.
  if (!(lineBreak.height > 0)) {
    return std::nullopt;
  }
  const double x = firstCharacter && firstCharacter->height > 0 ? firstCharacter->x : lineBreak.x;
  // A break at y = 40 with height 20 gives a caret at y = 60, again 20 high.
  return AXRect{x, lineBreak.y + lineBreak.height, 0, lineBreak.height};
}

}  // namespace textorra::platform::atspi
