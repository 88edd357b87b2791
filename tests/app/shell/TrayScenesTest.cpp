#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <set>

#include <gtest/gtest.h>

#include "tests/screenshots/SceneLists.h"

namespace textorra::app::screenshots {
namespace {

// The screenshot program shows each scene's widget and photographs it: here each must
// build, show and paint something.
TEST(TrayScenesTest, EverySceneShowsAFilledMenu) {
  const Scenes scenes = trayScenes();
  ASSERT_FALSE(scenes.empty());
  for (const Scene& scene : scenes) {
    const auto widget = scene.make();
    ASSERT_NE(dynamic_cast<QMenu*>(widget.get()), nullptr) << scene.name;
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get())) << scene.name;
    const QImage image = widget->grab().toImage();
    EXPECT_GE(image.height(), widget->sizeHint().height()) << scene.name;
    // Painted: text and frame on the background, not one colour all over.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 3; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        colours.insert(image.pixel(x, y));
      }
    }
    EXPECT_GE(colours.size(), 3U) << scene.name;
  }
}

}  // namespace
}  // namespace textorra::app::screenshots
