/*
 * Checks where the picker is placed and how it follows its content's height, with a fake window
 * and fake screens. Fields come in accessibility coordinates, with y growing downwards from the
 * primary screen's top, while screens, mouse and window frames use Cocoa coordinates with y
 * growing upwards. The positioner converts between them, sets the frame on show() and adjusts it
 * on setContentHeight(). The last test covers the cancel callback, which depends on whether the
 * panel is being shown.
 */
#include <gtest/gtest.h>

#include "app/panel/PanelPositioner.h"
#include "platform/screens/fake/FakeScreens.h"

namespace textorra::app {
namespace {

// Keeps the frame and visibility in plain fields, so a test can read them and also force a state,
// as the last test does with visible.
class FakePanelWindow final : public PanelWindow {
 public:
  Rect frame() const override { return frame_; }
  // Counts each call, also one with an unchanged frame, so that a needless move shows up.
  void setFrame(const Rect& frame) override {
    frame_ = frame;
    ++frameChanges;
  }
  bool isVisible() const override { return visible; }
  void makeKeyAndOrderFront() override {
    visible = true;
    ++keyRequests;
  }
  void orderOut() override { visible = false; }

  Rect frame_{0, 0, 560, 380};
  bool visible = false;
  int frameChanges = 0;
  int keyRequests = 0;
};

// The primary screen with a 40-point top panel, and a second screen left of it that
// reaches higher up: its Cocoa coordinates are negative in x and above 1080 in y.
const platform::Screen kPrimary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
// Spans x from -1280 to 0 and y from 300 to 1324, so it shares the edge x = 0 with the primary
// screen.
const platform::Screen kLeftAbove{{-1280, 300, 1280, 1024}, {-1280, 300, 1280, 1024}};

// An expectedAnchorScreen of nullopt stands for a panel placed without a field; the loop then
// expects no anchor field either.
struct Case {
  const char* name;
  std::vector<platform::Screen> screens;
  std::optional<platform::Screen> main;
  Point mouse;
  std::optional<Rect> anchor;  // accessibility coordinates
  Rect expectedFrame;
  std::optional<Rect> expectedAnchorScreen;
};

TEST(PanelPositionerTest, PlacesThePanelByTheFieldOrTheMouse) {
  const Rect unmoved{0, 0, 560, 380};
  // Each conversion uses the primary screen's height. On the second screen the field's bottom is
  // 1080 + 200 - 24 = 1256, and the panel's y is 1256 - 6 - 380 = 870. At the boundary the field's
  // bottom is 1080 - 520 = 560, giving y = 174, while x moves from -100 to 0 to stay on the chosen
  // screen. Without an anchor the panel is centred on the screen: -640 - 280 = -920.
  const std::vector<Case> cases = {
      // Cocoa y of the field: 1080 - 224 = 856; below it: 856 - 6 - 380.
      {"below a field on the primary screen",
       {kPrimary, kLeftAbove},
       {},
       {},
       Rect{100, 200, 300, 24},
       {100, 470, 560, 380},
       kPrimary.visibleFrame},
      // The field lies above the primary screen's top: accessibility y is negative.
      {"on the second screen, converted with the primary's height",
       {kPrimary, kLeftAbove},
       {},
       {},
       Rect{-1000, -200, 200, 24},
       {-1000, 870, 560, 380},
       kLeftAbove.visibleFrame},
      // The centre x = 0 is the second screen's right edge and the primary's left edge.
      {"a centre on the boundary belongs to the screen starting there",
       {kPrimary, kLeftAbove},
       {},
       {},
       Rect{-100, 500, 200, 20},
       {0, 174, 560, 380},
       kPrimary.visibleFrame},
      {"a field on no screen goes to the main screen",
       {kPrimary, kLeftAbove},
       kLeftAbove,
       {},
       Rect{5000, 5000, 100, 20},
       {-560, -3914, 560, 380},
       kLeftAbove.visibleFrame},
      {"a panel taller than the visible frame sits on its bottom edge",
       {{{0, 0, 800, 300}, {0, 0, 800, 300}}},
       {},
       {},
       Rect{10, 100, 100, 20},
       {10, 0, 560, 380},
       Rect{0, 0, 800, 300}},
      // 62 % of the visible height from its bottom: 300 + 0.62 × 1024 - 190.
      {"without anchor at 62 % of the mouse's screen",
       {kPrimary, kLeftAbove},
       {},
       {-100, 900},
       std::nullopt,
       {-920, 300 + 0.62 * 1024 - 190, 560, 380},
       std::nullopt},
      {"a mouse on no screen uses the main screen",
       {kPrimary, kLeftAbove},
       kPrimary,
       {5000, 5000},
       std::nullopt,
       {680, 0.62 * 1040 - 190, 560, 380},
       std::nullopt},
      {"without screens an anchor falls back and the panel stays",
       {},
       {},
       {},
       Rect{100, 200, 300, 24},
       unmoved,
       std::nullopt},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    platform::FakeScreens screens;
    screens.all = each.screens;
    screens.main = each.main;
    screens.mouse = each.mouse;
    // A new window for each case, so the frame starts at the unmoved position and the key requests
    // count from zero.
    FakePanelWindow window;
    PanelPositioner positioner(window, screens, [] {});
    positioner.show(each.anchor);
    EXPECT_EQ(window.frame(), each.expectedFrame);
    EXPECT_EQ(positioner.anchorScreen(), each.expectedAnchorScreen);
    EXPECT_EQ(positioner.anchorField().has_value(), each.expectedAnchorScreen.has_value());
    // Holds for the case without screens too: the panel still appears and takes the keyboard,
    // merely without being moved.
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.keyRequests, 1);
  }
}

class PanelHeightFollowingTest : public ::testing::Test {
 protected:
  // The positioner already exists when the screen is filled in here, so it has to read the screens
  // when it is used, not when it is built.
  void SetUp() override { screens.all = {kPrimary}; }

  platform::FakeScreens screens;
  FakePanelWindow window;
  PanelPositioner positioner{window, screens, [] {}};
};

TEST_F(PanelHeightFollowingTest, ChangesOfHalfAPointOrLessAreIgnored) {
  positioner.show(std::nullopt);
  const Rect shown = window.frame();
  const int changes = window.frameChanges;
  // Both values are half a point from the applied height of 380. They lie a whole point apart, so
  // the comparison is with the applied height, not with the last one passed in.
  positioner.setContentHeight(380.5);
  positioner.setContentHeight(379.5);
  EXPECT_EQ(window.frameChanges, changes);
  // 0.6 points away from 380, so this one is applied; the top edge stays and y takes up the
  // difference.
  positioner.setContentHeight(379.4);
  EXPECT_EQ(window.frame(), (Rect{shown.x, shown.maxY() - 379.4, 560, 379.4}));
}

TEST_F(PanelHeightFollowingTest, WithoutAnchorTheTopEdgeStays) {
  positioner.show(std::nullopt);
  positioner.setContentHeight(216);
  const double top = window.frame().maxY();
  positioner.setContentHeight(366);
  EXPECT_EQ(window.frame().maxY(), top);
  EXPECT_EQ(window.frame().height, 366);
}

TEST_F(PanelHeightFollowingTest, NextToAFieldNearTheBottomGrowingMovesThePanelAboveIt) {
  // The field's bottom is 300 points above the screen's: 216 fit below, 366 do not.
  positioner.show(Rect{100, 756, 300, 24});
  // The field covers y from 1080 - 780 = 300 to 324. The panel needs 216 + 6 = 222 points below it
  // and gets y = 78.
  positioner.setContentHeight(216);
  EXPECT_EQ(window.frame(), (Rect{100, 300 - 6 - 216, 560, 216}));
  // 366 + 6 = 372 points exceed the 300 below the field, so the panel moves to 6 points above its
  // top: y = 330, ending at 696, within the visible 1040.
  positioner.setContentHeight(366);
  EXPECT_EQ(window.frame(), (Rect{100, 324 + 6, 560, 366}));
}

TEST_F(PanelHeightFollowingTest, LosingTheKeyboardCancelsOnlyWhileShown) {
  int cancels = 0;
  // A second positioner on the fixture's window, since the fixture's own has a cancel callback
  // that does nothing.
  PanelPositioner counting(window, screens, [&] { ++cancels; });
  counting.show(std::nullopt);
  counting.resignedKey();
  EXPECT_EQ(cancels, 1);
  counting.hide();
  EXPECT_FALSE(counting.isVisible());
  counting.resignedKey();
  EXPECT_EQ(cancels, 1) << "the hidden panel's loss of the keyboard is no cancel";

  // A window that reports the loss while it is being hidden, still counting as visible.
  counting.show(std::nullopt);
  counting.hide();
  // Forces the window to claim it is visible after hide(). The positioner must go by its own
  // record of having hidden the panel, or this loss of the keyboard would count as a cancel.
  window.visible = true;
  counting.resignedKey();
  EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace textorra::app
