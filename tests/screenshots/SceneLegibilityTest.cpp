#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/AppLook.h"
#include "app/shell/TextStyles.h"
#include "tests/screenshots/Palettes.h"
#include "tests/screenshots/SceneLists.h"
#include "tests/screenshots/TextContrast.h"

namespace textorra::app::screenshots {
namespace {

// What scripts/screenshots photographs, measured: every text of every scene, in the light
// and the dark palette, reaches its contrast against the background it stands on and is no
// smaller than the desktop's small font.
TEST(SceneLegibilityTest, EveryTextOfEverySceneIsLegibleInBothPalettes) {
  const QPalette original = QApplication::palette();
  const Scenes scenes = allScenes();
  ASSERT_FALSE(scenes.empty());
  appLook::install();
  const double smallest = textStyles::smallestPointSize();
  QStringList report;
  int measured = 0;
  for (const auto& [variant, palette] :
       {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QApplication::setPalette(appLook::palette(palette));
    for (const Scene& scene : scenes) {
      const auto widget = scene.make();
      widget->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get())) << scene.name;
      for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
      }
      for (const IllegibleText& problem : illegibleTexts(*widget, smallest)) {
        report << QStringLiteral("%1-%2: %3")
                      .arg(QString::fromStdString(scene.name), QLatin1String(variant),
                           describe(problem));
      }
      ++measured;
    }
  }
  QApplication::setPalette(original);
  EXPECT_EQ(measured, static_cast<int>(2 * scenes.size()));
  EXPECT_TRUE(report.isEmpty()) << report.size() << " illegible texts:\n"
                                << report.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace textorra::app::screenshots
