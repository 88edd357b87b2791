/*
 * Checks where an element is placed on the screen when toolkits report its position in differing
 * ways. First the screen point at which window coordinates start is derived from the top level's
 * extents and the X window's geometry; then the element's window-relative box, moved by that
 * point, is compared with its reported screen box. If they disagree, the moved box wins; if the
 * point or the window-relative box is missing, the reported one stays.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/accessibility/linux/WindowOrigin.h"

namespace textorra::platform::atspi {
namespace {

// What toolkits answered for a focused element and its top level, and where the element
// really was, as measured on the desktop (openbox: a 1 px border and a 19-20 px title bar).
struct Case {
  std::string what;
  // The top level's box in screen coordinates, then the same box in window coordinates. Their
  // difference gives the start of the window coordinates.
  std::optional<TopLevelExtents> topLevel;
  // The window's inner area, then its frame with the decorations.
  std::optional<XWindowGeometry> xWindow;
  // What the toolkit reported as the screen box, which may be off; `expected` holds the place
  // where the element really was.
  AXRect screen;
  std::optional<AXRect> windowRelative;
  AXRect expected;
  // GoogleTest finds this by argument-dependent lookup and shows the description instead of the
  // object's raw bytes.
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }
};

class WindowOriginCases : public testing::TestWithParam<Case> {};

// Runs both steps in a row, so a failing case can come from the derived origin or from the choice
// between the boxes.
TEST_P(WindowOriginCases, PlacesTheElementWhereItIsShown) {
  const Case& c = GetParam();
  EXPECT_EQ(
      placedOnScreen(c.screen, c.windowRelative, windowCoordinateOrigin(c.topLevel, c.xWindow)),
      c.expected);
}

// The inner area starts at 300 + 1 and 200 + 20: the border and the title bar of the frame.
const XWindowGeometry kGtk3X{{301, 220, 520, 698}, {300, 200, 522, 723}};
const XWindowGeometry kGtk4X{{301, 220, 500, 400}, {300, 200, 502, 425}};
// No side border here, only 19 px of title bar: 1080 - 19 = 1061. Those 19 px are what the main
// window cases below have to add.
const XWindowGeometry kWriterX{{0, 19, 1920, 1061}, {0, 0, 1920, 1080}};

// Two cases worked through. GTK 3: 300 - (-1) = 301 and 200 - (-20) = 220; adding {125, 39} gives
// {426, 259}, which matches the report. LibreOffice after a click: the origin is 0 - (-19) = 19,
// so y is 217 + 19 = 236, not the reported 242. An X window only helps if its size fits the top
// level: 500 x 400 is used, 300 x 200 is not. Tests are named by index because the descriptions
// hold characters that GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    Toolkits, WindowOriginCases,
    testing::Values(
        Case{"GTK 3 is right: its top level gives the frame with decorations",
             TopLevelExtents{{300, 200, 522, 723}, {-1, -20, 522, 723}},
             kGtk3X,
             {426, 259, 379, 34},
             AXRect{125, 39, 379, 34},
             {426, 259, 379, 34}},
        Case{"Gecko is right: its window coordinates start at the frame",
             TopLevelExtents{{201, 170, 1280, 972}, {1, 20, 1280, 972}},
             XWindowGeometry{{201, 170, 1280, 972}, {200, 150, 1282, 997}},
             {246, 170, 225, 44},
             AXRect{46, 20, 225, 44},
             {246, 170, 225, 44}},
        Case{"LibreOffice dialog is right",
             TopLevelExtents{{688, 338, 545, 447}, {-1, -20, 545, 447}},
             XWindowGeometry{{689, 358, 543, 422}, {688, 338, 545, 447}},
             {932, 424, 249, 34},
             AXRect{243, 66, 249, 34},
             {932, 424, 249, 34}},
        Case{"LibreOffice main window gives window coordinates as screen coordinates",
             TopLevelExtents{{0, 0, 1920, 1080}, {0, -19, 1920, 1080}},
             kWriterX,
             {527, 254, 793, 19},
             AXRect{527, 254, 793, 19},
             {527, 273, 793, 19}},
        Case{"LibreOffice main window after a click: 6 px too low instead",
             TopLevelExtents{{0, 0, 1920, 1080}, {0, -19, 1920, 1080}},
             kWriterX,
             {527, 242, 793, 19},
             AXRect{527, 217, 793, 19},
             {527, 236, 793, 19}},
        Case{"LibreOffice Calc's cell: its top level gives its screen position twice",
             TopLevelExtents{{0, 25, 1920, 1055}, {0, 25, 1920, 1055}},
             kWriterX,
             {697, 386, 82, 17},
             AXRect{697, 361, 82, 17},
             {697, 386, 82, 17}},
        Case{"LibreOffice main window without the X window: its top level tells the same",
             TopLevelExtents{{0, 0, 1920, 1080}, {0, -19, 1920, 1080}},
             std::nullopt,
             {527, 254, 793, 19},
             AXRect{527, 254, 793, 19},
             {527, 273, 793, 19}},
        Case{"GTK 4 has window coordinates only",
             TopLevelExtents{{0, 0, 500, 400}, {0, 0, 500, 400}, true},
             kGtk4X,
             {49, 65, 402, 32},
             AXRect{49, 65, 402, 32},
             {350, 285, 402, 32}},
        Case{"GTK 4 unnamed: the top level's screen extents are not where the X window is",
             TopLevelExtents{{0, 0, 500, 400}, {0, 0, 500, 400}},
             kGtk4X,
             {49, 65, 402, 32},
             AXRect{49, 65, 402, 32},
             {350, 285, 402, 32}},
        Case{"GTK 4 window really at the screen's corner",
             TopLevelExtents{{0, 0, 500, 400}, {0, 0, 500, 400}, true},
             XWindowGeometry{{0, 0, 500, 400}, {0, 0, 500, 400}},
             {49, 65, 402, 32},
             AXRect{49, 65, 402, 32},
             {49, 65, 402, 32}},
        Case{"GTK 4 without the X window: nothing better is known",
             TopLevelExtents{{0, 0, 500, 400}, {0, 0, 500, 400}, true},
             std::nullopt,
             {49, 65, 402, 32},
             AXRect{49, 65, 402, 32},
             {49, 65, 402, 32}},
        Case{"X window of another size (another window of the application) is not used",
             TopLevelExtents{{0, 0, 500, 400}, {0, 0, 500, 400}},
             XWindowGeometry{{301, 220, 300, 200}, {300, 200, 302, 225}},
             {49, 65, 402, 32},
             AXRect{49, 65, 402, 32},
             {49, 65, 402, 32}},
        Case{"Without window extents of the element, its screen extents stay",
             TopLevelExtents{{0, 0, 1920, 1080}, {0, -19, 1920, 1080}},
             kWriterX,
             {527, 254, 793, 19},
             std::nullopt,
             {527, 254, 793, 19}},
        Case{"Without the top level, its screen extents stay",
             std::nullopt,
             kGtk4X,
             {49, 65, 402, 32},
             AXRect{49, 65, 402, 32},
             {49, 65, 402, 32}}),
    [](const testing::TestParamInfo<Case>& param) { return "case" + std::to_string(param.index); });

TEST(WindowOrigin, HalfPixelsFromADevicePixelRatioCountAsTheSamePlace) {
  // 1.5: the device pixels 301 and 300 become 200.67 and 200.
  const std::optional<AXPoint> origin = AXPoint{200, 146};
  // The origin puts the element at {200, 180}, 0.4 from the reported 200.4. That is within
  // rounding, so the reported box is kept unchanged, fraction included.
  EXPECT_EQ(placedOnScreen({200.4, 180, 10, 10}, AXRect{0, 34, 10, 10}, origin),
            (AXRect{200.4, 180, 10, 10}));
}

}  // namespace
}  // namespace textorra::platform::atspi
