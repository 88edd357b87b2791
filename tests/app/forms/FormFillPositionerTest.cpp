/*
 * Tests placement and the return of the keyboard on a fake window and fake screens, without a
 * desktop. Showing picks the screen under the mouse, else the main one, moves the window into its
 * top right corner and brings it to the front. Ordering out hides it and calls the return callback
 * once per showing.
 */
#include <gtest/gtest.h>

#include "app/forms/FormFillPositioner.h"
#include "platform/screens/fake/FakeScreens.h"

namespace textorra::app {
namespace {

class FakeWindow final : public PanelWindow {
 public:
  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override { frame_ = frame; }
  bool isVisible() const override { return visible; }
  void makeKeyAndOrderFront() override {
    visible = true;
    ++keyCount;
  }
  void orderOut() override { visible = false; }

  Rect frame_{0, 0, 640, 520};
  bool visible = false;
  int keyCount = 0;
};

class FormFillPositionerTest : public ::testing::Test {
 protected:
  FormFillPositionerTest() {
    // The primary screen with a top bar of 32; a second screen to its right with a dock of
    // 48 at the bottom.
    screens.all = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1048}},
                   {{1920, 0, 2560, 1440}, {1920, 48, 2560, 1392}}};
  }

  platform::FakeScreens screens;
  FakeWindow window;
  int returned = 0;
  // Declared last, since it is built from the window and the screens above.
  FormFillPositioner positioner{window, screens, [this] { ++returned; }};
};

TEST_F(FormFillPositionerTest, GoesIntoTheTopRightCornerOfTheMousesScreen) {
  const struct {
    const char* name;
    Point mouse;
    // Left empty where the mouse decides the screen; set for the position that lies on none.
    std::optional<platform::Screen> main;
    Rect expected;
  } cases[] = {
      {"primary", {300, 500}, std::nullopt, {1920 - 640 - 24, 1048 - 520 - 24, 640, 520}},
      {"second screen", {2000, 100}, std::nullopt, {4480 - 640 - 24, 1440 - 520 - 24, 640, 520}},
      {"on no screen: the main screen",
       {-50, 5000},
       screens.all[1],
       {4480 - 640 - 24, 1440 - 520 - 24, 640, 520}},
  };
  // On the second screen the corner is x = 1920 + 2560 - 640 - 24 = 3816 and y = 48 + 1392 - 520 -
  // 24 = 896; the dock at the bottom does not move the top edge.
  for (const auto& test : cases) {
    screens.mouse = test.mouse;
    screens.main = test.main;
    positioner.show();
    EXPECT_EQ(window.frame(), test.expected) << test.name;
    EXPECT_TRUE(window.visible) << test.name;
  }
}

TEST_F(FormFillPositionerTest, WithoutScreensShowsWhereItIs) {
  screens.all.clear();
  window.frame_ = {10, 20, 640, 520};
  positioner.show();
  EXPECT_EQ(window.frame(), (Rect{10, 20, 640, 520}));
  EXPECT_EQ(window.keyCount, 1);
}

TEST_F(FormFillPositionerTest, OrderingOutGivesTheKeyboardBackOncePerShowing) {
  positioner.orderOut();
  EXPECT_EQ(returned, 0) << "never shown";
  positioner.show();
  EXPECT_EQ(returned, 0);
  positioner.orderOut();
  EXPECT_FALSE(window.visible);
  // The window is already hidden, so this second call must not raise the count.
  positioner.orderOut();
  EXPECT_EQ(returned, 1);
}

}  // namespace
}  // namespace textorra::app
