/*
 * Checks the real form filling window: where it appears, that it takes and returns the keyboard,
 * and that its own handlers may destroy it. Escape and the buttons only call back; ordering the
 * panel out and releasing it is left to the caller. Destruction has two stages: the panel object
 * goes at once, its window and the model with the next deferred delete.
 */
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/forms/FormFillPanel.h"
#include "platform/screens/fake/FakeScreens.h"
#include "tests/app/forms/FormPanelFixture.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

using namespace textorra::testing;

// The window's wiring; placement is tested on fakes, the desktop end to end.
TEST(FormFillPanelTest, ShowsInTheCornerTakesTheKeyboardAndGivesItBackWhenOrderedOut) {
  FormPanelFixture fixture;
  platform::FakeScreens screens;
  // The first rectangle is the whole screen, the second the part the panel may use, 32 shorter at
  // the top.
  screens.all = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1048}}};
  screens.mouse = {500, 500};
  int cancels = 0;
  int returned = 0;
  FormFillPanel panel(fixture.model, fixture.resolver(), screens, [&] { ++returned; },
                      {[] {}, [&] { ++cancels; }, [] {}});
  auto& window = testing::windowHolding<platform::KeyPanel>("formFillPanel");
  EXPECT_EQ(window.windowTitle(), "Formular füllen");
  EXPECT_EQ(window.minimumSize(), QSize(520, 320));
  EXPECT_FALSE(panel.isVisible());

  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Right and top edges stay 24 inside the usable part: x = 1920 - 640 - 24 = 1256 and y = 1048 -
  // 520 - 24 = 504. The y axis points up, so the top edge lies at 504 + 520 = 1024.
  EXPECT_EQ(window.frame(), (Rect{1920 - 640 - 24, 1048 - 520 - 24, 640, 520}));
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_TRUE(window.isAncestorOf(focused));
  QTest::keyClick(focused, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(returned, 0) << "the controller orders the panel out";

  panel.orderOut();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(returned, 1);
}

// The controller ends a form fill from the panel's own callbacks: the button or key that
// called it must outlive its handler, the model must not outlive the window.
TEST(FormFillPanelTest, MayBeReleasedFromItsOwnCallbacks) {
  for (const bool byKey : {true, false}) {
    FormPanelFixture fixture;
    // Without a row that can be filled, Return would not submit.
    fixture.model->choose("name", "f0");
    platform::FakeScreens screens;
    // Weak, so that watching the model does not keep it alive.
    std::weak_ptr<FormFillModel> model = fixture.model;
    std::unique_ptr<FormFillPanel> panel;
    const auto release = [&] {
      panel->orderOut();
      panel.reset();
    };
    panel = std::make_unique<FormFillPanel>(
        std::move(fixture.model), fixture.resolver(), screens, [] {},
        FormFillView::Callbacks{release, release, [] {}});
    panel->show();
    auto& window = testing::windowHolding<platform::KeyPanel>("formFillPanel");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Return reaches the submit callback and the click the cancel callback; both are release.
    if (byKey) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
      QTest::mouseClick(window.findChild<QPushButton*>("cancel"), Qt::LeftButton);
    }
    EXPECT_EQ(panel, nullptr);
    EXPECT_FALSE(model.expired()) << "the window goes with the next turn of the loop";
    // The test body does not return to an event loop here, so the pending deletion is delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(model.expired());
  }
}

}  // namespace
}  // namespace textorra::app
