/*
 * Checks for each area that its scenes build a window, show it large enough and paint some text.
 * One parameterised test runs once per area, under the application's look and the light palette,
 * and puts the former palette back at the end.
 */
#include <QApplication>
#include <QTest>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/shell/AppLook.h"
#include "tests/screenshots/Palettes.h"
#include "tests/screenshots/SceneLists.h"
#include "tests/screenshots/TextContrast.h"

namespace textorra::app::screenshots {
namespace {

// Holds the function and not its result, so the scenes are listed only when the test body runs.
struct Area {
  std::string name;
  Scenes (*scenes)();
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes.
void PrintTo(const Area& area, std::ostream* out) {
  *out << area.name;
}

// Scenes that show a picture and no text.
bool isPicture(const std::string& scene) {
  return scene == "brand-mark";
}

class SceneShowsTest : public ::testing::TestWithParam<Area> {};

// What the screenshot program photographs: every scene builds its window, which shows at
// no less than the size its layout needs and paints texts one can see.
TEST_P(SceneShowsTest, EverySceneShowsItsWindowWithVisibleTexts) {
  const QPalette original = QApplication::palette();
  appLook::install();
  QApplication::setPalette(appLook::palette(lightPalette()));
  const Scenes scenes = GetParam().scenes();
  // With an empty list the loop below would pass without having checked anything.
  ASSERT_FALSE(scenes.empty());
  for (const Scene& scene : scenes) {
    const auto widget = scene.make();
    ASSERT_NE(widget, nullptr) << scene.name;
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get())) << scene.name;
    // Lets pending layout and paint events run, so the sizes compared below are the settled ones.
    QApplication::processEvents();
    // A window 480 wide whose layout needs 520 fails here as squeezed.
    const QSize needed = widget->minimumSizeHint();
    EXPECT_GE(widget->width(), needed.width()) << scene.name << ": squeezed";
    EXPECT_GE(widget->height(), needed.height()) << scene.name << ": squeezed";
    if (!isPicture(scene.name)) {
      EXPECT_FALSE(visibleTexts(*widget).empty()) << scene.name << ": no text to see";
    }
  }
  QApplication::setPalette(original);
}

// An area missing from this list is not checked. The names become part of the test names, so they
// must be unique and free of blanks and hyphens.
INSTANTIATE_TEST_SUITE_P(
    Areas, SceneShowsTest,
    ::testing::Values(Area{"panel", panelScenes}, Area{"formFill", formFillScenes},
                      Area{"shell", shellScenes}, Area{"settings", settingsScenes},
                      Area{"onboarding", onboardingScenes}, Area{"privacy", privacyScenes},
                      Area{"tray", trayScenes}, Area{"editor", editorScenes},
                      Area{"import", importScenes}),
    [](const ::testing::TestParamInfo<Area>& area) { return area.param.name; });

}  // namespace
}  // namespace textorra::app::screenshots
