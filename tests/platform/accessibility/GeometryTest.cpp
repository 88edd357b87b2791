/*
 * Checks the arithmetic that turns device pixels into points and places a caret from character
 * boxes. A caret is a box of zero width and the height of its character; a character box without
 * height is treated as missing, and without a usable box there is no caret.
 */
#include <gtest/gtest.h>

#include "platform/accessibility/linux/Geometry.h"

namespace textorra::platform::atspi {
namespace {

TEST(Geometry, DevicePixelsBecomePointsByTheRatio) {
  EXPECT_EQ(toPoints({200, 100, 50, 30}, 2.0), (AXRect{100, 50, 25, 15}));
  // 15 / 1.5 = 10, 9 / 1.5 = 6 and 3 / 1.5 = 2: position and size are divided alike.
  EXPECT_EQ(toPoints({15, 9, 3, 3}, 1.5), (AXRect{10, 6, 2, 2}));
  EXPECT_EQ(toPoints({200, 100, 50, 30}, 1.0), (AXRect{200, 100, 50, 30}));
}

TEST(Geometry, ARatioThatIsNotPositiveCountsAsOne) {
  EXPECT_EQ(toPoints({200, 100, 50, 30}, 0.0), (AXRect{200, 100, 50, 30}));
  EXPECT_EQ(toPoints({200, 100, 50, 30}, -2.0), (AXRect{200, 100, 50, 30}));
}

TEST(Geometry, ANegativeSizeMeansNoGeometryYet) {
  EXPECT_EQ(knownRectInPoints({-1, -1, -1, -1}, 1.0), std::nullopt);
  // One negative side is enough to reject the box; a negative position is not.
  EXPECT_EQ(knownRectInPoints({10, 10, -1, 5}, 1.0), std::nullopt);
  // A window partly left of the screen is real; so is an empty box.
  EXPECT_EQ(knownRectInPoints({-20, 10, 40, 30}, 2.0), (AXRect{-10, 5, 20, 15}));
  EXPECT_EQ(knownRectInPoints({0, 0, 0, 0}, 1.0), (AXRect{0, 0, 0, 0}));
}

TEST(Geometry, CaretSitsAtTheLeadingEdgeOfTheCharacterAtItsOffset) {
  // The first box is the character at the caret, the second the one before it; the first wins if
  // usable.
  EXPECT_EQ(caretBounds(AXRect{40, 10, 8, 17}, AXRect{32, 10, 8, 17}), (AXRect{40, 10, 0, 17}));
}

TEST(Geometry, CaretAtTheEndSitsAfterTheLastCharacter) {
  // 32 + 8 = 40, the right edge of the character before.
  EXPECT_EQ(caretBounds(AXRect{0, 0, 0, 0}, AXRect{32, 10, 8, 17}), (AXRect{40, 10, 0, 17}));
  EXPECT_EQ(caretBounds(std::nullopt, AXRect{32, 10, 8, 17}), (AXRect{40, 10, 0, 17}));
}

// "Erste Zeile\n" with the caret after the break, where Return leaves it.
TEST(Geometry, CaretAfterALineBreakStartsTheNextLine) {
  const AXRect lineBreak{276, 502, 0, 17};
  // The line's first character gives x = 206, and the break gives y = 502 + 17 = 519. Without that
  // character, x stays at the break's 276.
  EXPECT_EQ(caretBoundsAfterLineBreak(lineBreak, AXRect{206, 502, 8, 17}),
            (AXRect{206, 519, 0, 17}));
  EXPECT_EQ(caretBoundsAfterLineBreak(lineBreak, std::nullopt), (AXRect{276, 519, 0, 17}));
  EXPECT_EQ(caretBoundsAfterLineBreak(AXRect{276, 502, 0, 0}, AXRect{206, 502, 8, 17}),
            std::nullopt);
}

TEST(Geometry, NoCaretWithoutACharacterBoxOfSomeHeight) {
  EXPECT_EQ(caretBounds(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(caretBounds(AXRect{5, 5, 0, 0}, AXRect{1, 1, 4, 0}), std::nullopt);
}

}  // namespace
}  // namespace textorra::platform::atspi
