/*
 * Checks the geometry that puts the panel next to a text field: flipping rectangles to a y axis
 * that points up, judging whether a field can serve as an anchor, and choosing the panel's corner
 * within the visible frame.
 */
#include <vector>

#include <gtest/gtest.h>

#include "core/picker/PanelPlacement.h"

namespace textorra {
namespace {

TEST(PanelPlacementTest, AccessibilityRectanglesBecomeScreenRectangles) {
  // The new y is the screen height less y less the rectangle's own height: 1000 - 200 - 20 = 780.
  EXPECT_EQ(PanelPlacement::cocoaRect(Rect{100, 200, 300, 20}, 1000), (Rect{100, 780, 300, 20}));
  EXPECT_EQ(PanelPlacement::cocoaRect(Rect{-50, -30, 10, 10}, 900), (Rect{-50, 920, 10, 10}));
}

TEST(PanelPlacementTest, UsableAnchors) {
  // Both sides must be above 0, and the height at most 200.
  EXPECT_TRUE(PanelPlacement::isUsableAnchor(Rect{0, 0, 300, 200}));
  EXPECT_TRUE(PanelPlacement::isUsableAnchor(Rect{5, 5, 1, 0.5}));
  EXPECT_FALSE(PanelPlacement::isUsableAnchor(Rect{0, 0, 0, 20}));
  EXPECT_FALSE(PanelPlacement::isUsableAnchor(Rect{0, 0, 300, 0}));
  EXPECT_FALSE(PanelPlacement::isUsableAnchor(Rect{0, 0, 300, 200.5}));
  EXPECT_FALSE(PanelPlacement::isUsableAnchor(Rect{0, 0, -10, 20}));
}

struct OriginCase {
  const char* name;
  Size panel;
  Rect field;
  Rect visibleFrame;
  Point expected;
};

TEST(PanelPlacementTest, Origin) {
  const Size panel{560, 380};
  const Rect frame{0, 0, 1440, 875};
  // Below the field, y is 500 - 6 - 380 = 114, with a gap of 6; above it, 300 + 20 + 6 = 326. A
  // panel wider than the frame keeps its right edge inside: 1440 - 1600 = -160.
  const std::vector<OriginCase> cases = {
      {"below the field", panel, {100, 500, 200, 20}, frame, {100, 114}},
      {"exactly fits below", panel, {100, 386, 200, 20}, frame, {100, 0}},
      {"above the field", panel, {100, 300, 200, 20}, frame, {100, 326}},
      {"exactly fits above", panel, {100, 300, 200, 189}, frame, {100, 495}},
      {"neither side: on the frame's bottom", panel, {100, 300, 200, 300}, frame, {100, 0}},
      {"right edge", panel, {1200, 500, 200, 20}, frame, {880, 114}},
      {"left of the frame", panel, {-50, 500, 200, 20}, frame, {0, 114}},
      {"frame not at the origin", panel, {-50, 700, 200, 20}, {1440, 100, 1000, 800}, {1440, 314}},
      {"panel wider than the frame", Size{1600, 380}, {100, 500, 200, 20}, frame, {-160, 114}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(PanelPlacement::origin(testCase.panel, testCase.field, testCase.visibleFrame),
              testCase.expected)
        << testCase.name;
  }
}

}  // namespace
}  // namespace textorra
