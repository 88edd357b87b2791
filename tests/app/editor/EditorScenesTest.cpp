/*
 * Shows the editor scenes under the application's own palette and then under a hand-made dark one,
 * grabs each widget and counts its distinct colours to tell a painted window from a blank one. The
 * palette is application-wide, so it is set before a scene's widget is made. Failures inside the
 * loop carry the scene's name, and pictures are written only when a folder is given.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <set>

#include <gtest/gtest.h>

#include "tests/screenshots/SceneLists.h"

namespace textorra::app::screenshots {
namespace {

// The screenshot program shows each scene's widget and photographs it; here each must
// build, show and paint, in both palettes. SCREENSHOT_DIR keeps the pictures for a look.
TEST(EditorScenesTest, EverySceneShowsAPaintedWindow) {
  const Scenes scenes = editorScenes();
  ASSERT_FALSE(scenes.empty());
  const QString folder = qEnvironmentVariable("SCREENSHOT_DIR");
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
  dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb5));
  dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
  dark.setColor(QPalette::Link, QColor(0x7c, 0xb7, 0xff));
  dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
  dark.setColor(QPalette::Light, QColor(0x45, 0x45, 0x45));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    // Setting a role without a colour group covers the disabled state too, so these greys must
    // come after the general colours or they would be overwritten.
    dark.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
  }
  for (const auto& [variant, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
    QApplication::setPalette(palette);
    for (const Scene& scene : scenes) {
      const auto widget = scene.make();
      widget->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get())) << scene.name;
      // An exposed window can still have layout and repaint work queued, and handling one turn may
      // post more for the next.
      for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
      }
      const QImage image = widget->grab().toImage();
      std::set<QRgb> colours;
      // Reads every third pixel both ways, about a ninth of the picture, and stops taking rows
      // once eight colours are found. A single flat colour ends with 1 and fails.
      for (int y = 0; y < image.height() && colours.size() < 8; y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
          colours.insert(image.pixel(x, y));
        }
      }
      EXPECT_GE(colours.size(), 8U) << scene.name;
      if (!folder.isEmpty()) {
        image.save(QStringLiteral("%1/%2-%3.png")
                       .arg(folder, QString::fromStdString(scene.name), QLatin1String(variant)));
      }
    }
  }
  QApplication::setPalette(light);
}

}  // namespace
}  // namespace textorra::app::screenshots
