/*
 * Checks the conversion between desktop rectangles, whose y grows downwards, and Cocoa rectangles,
 * whose y grows upwards from the bottom of the primary screen. It then pins down which edges
 * belong to a rectangle and what the fake screens answer when little or nothing is set.
 */
#include <gtest/gtest.h>

#include "platform/screens/CocoaCoordinates.h"
#include "platform/screens/fake/FakeScreens.h"

namespace textorra::platform {
namespace {

TEST(CocoaCoordinatesTest, RectanglesFlipAgainstThePrimaryScreen) {
  const struct {
    const char* name;
    Rect primary;
    Rect desktop;
    Rect cocoa;
  } cases[] = {
      {"field on the primary screen", {0, 0, 1920, 1080}, {100, 200, 300, 20}, {100, 860, 300, 20}},
      {"window filling the primary screen",
       {0, 0, 1920, 1080},
       {0, 0, 1920, 1080},
       {0, 0, 1920, 1080}},
      {"smaller screen right of the primary, tops aligned",
       {0, 0, 1280, 1080},
       {1280, 0, 640, 480},
       {1280, 600, 640, 480}},
      {"primary right of another screen",
       {1920, 0, 1280, 1024},
       {0, 0, 1920, 1080},
       {-1920, -56, 1920, 1080}},
      {"screen below the primary",
       {0, 0, 1920, 1080},
       {0, 1080, 1920, 1080},
       {0, -1080, 1920, 1080}},
  };
  // Each row must hold in both directions. In Cocoa, x counts from the primary's left edge and y
  // is the primary's bottom minus the rectangle's bottom: the first row gives 1080 - (200 + 20) =
  // 860. The row with the primary on the right gives x = 0 - 1920 and y = 1024 - 1080 = -56,
  // negative because that screen reaches below the primary.
  for (const auto& [name, primary, desktop, cocoa] : cases) {
    EXPECT_EQ(CocoaCoordinates::fromDesktop(desktop, primary), cocoa) << name;
    EXPECT_EQ(CocoaCoordinates::toDesktop(cocoa, primary), desktop) << name;
  }
}

TEST(CocoaCoordinatesTest, PointsOnTheMinimumEdgesAreInsideAndOnTheMaximumEdgesOutside) {
  // With the maximum edges left out, a point on the border of two adjoining screens lies in just
  // one of them.
  const Rect screen{0, 0, 1280, 1080};
  EXPECT_TRUE(screen.contains({0, 0}));
  EXPECT_TRUE(screen.contains({1279.5, 1079.5}));
  EXPECT_FALSE(screen.contains({1280, 10}));
  EXPECT_FALSE(screen.contains({10, 1080}));
  EXPECT_FALSE(screen.contains({-0.1, 10}));
}

TEST(FakeScreensTest, ThePrimaryScreenGivesTheHeightAndStandsInForTheMainScreen) {
  FakeScreens screens;
  EXPECT_EQ(screens.primaryScreenHeight(), std::nullopt);
  EXPECT_EQ(screens.mainScreen(), std::nullopt);

  const Screen primary{{0, 0, 1440, 900}, {0, 0, 1440, 875}};
  const Screen second{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}};
  screens.all = {primary, second};
  // The first screen in the list counts as the primary, and its height comes from its first
  // rectangle (900), not its second (875).
  EXPECT_EQ(screens.primaryScreenHeight(), 900);
  EXPECT_EQ(screens.mainScreen(), primary);
  screens.main = second;
  EXPECT_EQ(screens.mainScreen(), second);
}

}  // namespace
}  // namespace textorra::platform
