#include <QImage>
#include <QTest>
#include <set>

#include <gtest/gtest.h>

#include "tests/screenshots/SceneLists.h"

namespace textorra::app::screenshots {
namespace {

// The screenshot program shows each scene's widget and photographs it: here each must
// build, show and paint something, at least as large as its content asks.
TEST(PrivacyScenesTest, EverySceneShowsAndPaints) {
  const Scenes scenes = privacyScenes();
  ASSERT_FALSE(scenes.empty());
  for (const Scene& scene : scenes) {
    const auto widget = scene.make();
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get())) << scene.name;
    EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << scene.name;
    const QImage image = widget->grab().toImage();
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
