#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/panel/PanelController.h"
#include "platform/screens/fake/FakeScreens.h"
#include "tests/app/panel/FakePanelPermissions.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra {
namespace {

Snippet entry(const std::string& id) {
  return Snippet(id, "Eintrag " + id, {}, std::nullopt, std::nullopt, "Wert", false,
                 SnippetStorage::file);
}

// The window's wiring to its view; placement is tested on fakes, the desktop end to end.
TEST(PanelControllerTest, TheViewsKeysAndHeightReachTheWindowAndItsCallbacks) {
  testing::CountingRandomSource random;
  testing::ManualScheduler clockScheduler;
  testing::ManualClock clock(clockScheduler, 800000000);
  PanelModel model(TavoThresholds::standard, random, clock);
  testing::FakePanelPermissions permissions;
  platform::FakeScreens screens;
  screens.all = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}};
  std::vector<std::string> chosen;
  int cancels = 0;
  PanelController controller(
      model, permissions, screens, [&](const Snippet& snippet) { chosen.push_back(snippet.id); },
      [&] { ++cancels; }, [] {}, [](const std::string&) {}, [] {});
  EXPECT_EQ(controller.window().frame().size(), (Size{560, 380}));
  EXPECT_FALSE(controller.isVisible());

  model.open(std::nullopt, {entry("a"), entry("b"), entry("c")}, {}, {});
  controller.show(std::nullopt);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.window()));
  EXPECT_EQ(controller.window().frame().height, 216) << "follows the view's preferred height";

  auto* search = controller.window().findChild<QLineEdit*>("search");
  QTest::keyClick(search, Qt::Key_Down);
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<std::string>{"b"});
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);

  controller.hide();
  EXPECT_FALSE(controller.isVisible());
  QApplication::processEvents();
  EXPECT_EQ(cancels, 1) << "hiding is no cancel";
}

}  // namespace
}  // namespace textorra
