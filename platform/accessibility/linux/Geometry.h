#pragma once

#include <optional>

#include "platform/accessibility/AXValue.h"

namespace textorra::platform::atspi {

// A rectangle in screen coordinates as AT-SPI reports it: device pixels, origin at the
// top-left corner of the screen.
struct DeviceRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The same rectangle in points: device pixels divided by the device pixel ratio (a ratio
// that is not positive counts as 1).
AXRect toPoints(const DeviceRect& rect, double devicePixelRatio);

// As toPoints, but none for an answer that only says there is no geometry yet: a negative
// size, as in the (-1, -1, -1, -1) some applications give before they have laid out.
std::optional<AXRect> knownRectInPoints(const DeviceRect& rect, double devicePixelRatio);

// The bounds of the caret at an offset: a zero-width rectangle at the leading edge of the
// character at the offset, or at the trailing edge of the character before it (the caret
// at the end of the text). None when neither box has a height.
std::optional<AXRect> caretBounds(const std::optional<AXRect>& characterAtOffset,
                                  const std::optional<AXRect>& characterBefore);

// The bounds of the caret right after a line break, which has no character of its own to
// measure (the caret on the empty last line after Return): one line below the break's line
// and as high, at the left edge of the text's first character (at the break's own left edge
// when that is unknown). None when the break's box has no height.
std::optional<AXRect> caretBoundsAfterLineBreak(const AXRect& lineBreak,
                                                const std::optional<AXRect>& firstCharacter);

}  // namespace textorra::platform::atspi
