/*
 * Runs the picker's controller against a real Qt window, with fakes for permission, screens, time
 * and randomness. A test opens a session in the model, shows the controller, waits until the
 * window is exposed and then sends it keys or events. What comes back is seen through the
 * callbacks, the window's frame and the paint events of the row list.
 */
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include "app/panel/PanelController.h"
#include "platform/screens/fake/FakeScreens.h"
#include "tests/app/panel/FakePanelPermissions.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

// All entries share the value and differ in id and title, so the ids collected by a callback tell
// which row was chosen.
Snippet entry(const std::string& id) {
  return Snippet(id, "Eintrag " + id, {}, std::nullopt, std::nullopt, "Wert", false,
                 SnippetStorage::file);
}

// The model and the fakes a controller needs: one screen, virtual time.
class PanelControllerTest : public ::testing::Test {
 protected:
  PanelControllerTest() { screens.all = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}; }

  // Members are constructed in this order: the clock needs its scheduler, and the model needs the
  // random source and the clock, so each stands after what it is built from.
  testing::CountingRandomSource random;
  testing::ManualScheduler clockScheduler;
  testing::ManualClock clock{clockScheduler, 800000000};
  PanelModel model{TavoThresholds::standard, random, clock};
  testing::FakePanelPermissions permissions;
  platform::FakeScreens screens;
};

// The window's wiring to its view; placement is tested on fakes, the desktop end to end.
TEST_F(PanelControllerTest, TheViewsKeysAndHeightReachTheWindowAndItsCallbacks) {
  // Filled by the callbacks through references, hence declared before the controller so that they
  // outlive it.
  std::vector<std::string> chosen;
  int cancels = 0;
  PanelController controller(
      model, permissions, screens, [&](const Snippet& snippet) { chosen.push_back(snippet.id); },
      [&] { ++cancels; }, [] {}, [](const std::string&) {}, [] {});
  auto& window = testing::windowHolding<platform::KeyPanel>("pickerPanel");
  // The size before a session is open; the height changes with the rows once the panel is shown.
  EXPECT_EQ(window.frame().size(), (Size{560, 380}));
  EXPECT_FALSE(controller.isVisible());

  model.open(std::nullopt, {entry("a"), entry("b"), entry("c")}, {}, {});
  controller.show(std::nullopt);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.frame().height, 216) << "follows the view's preferred height";

  auto* search = window.findChild<QLineEdit*>("search");
  // The session starts with row a selected, so one Down leads to b and Return chooses it. Both
  // keys go to the search field, which passes them on.
  QTest::keyClick(search, Qt::Key_Down);
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<std::string>{"b"});
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);

  controller.hide();
  EXPECT_FALSE(controller.isVisible());
  // Lets events queued by hiding arrive before the count is checked again; a late loss of the
  // keyboard would otherwise go unnoticed.
  QApplication::processEvents();
  EXPECT_EQ(cancels, 1) << "hiding is no cancel";
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  // Returning false lets the event go on to the widget, so counting does not change what is drawn.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

// A Return pressed the moment the picker takes the keyboard must not wait for all rows
// to be drawn again in other colours.
TEST_F(PanelControllerTest, TakingOrLosingTheKeyboardLeavesTheRowsAsDrawn) {
  PanelController controller(
      model, permissions, screens, [](const Snippet&) {}, [] {}, [] {}, [](const std::string&) {},
      [] {});
  auto& window = testing::windowHolding<platform::KeyPanel>("pickerPanel");
  model.open(std::nullopt, {entry("a"), entry("b"), entry("c")}, {}, {});
  controller.show(std::nullopt);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Paints still pending from showing the window have to be over before the counter is installed,
  // or they would be counted as well.
  QApplication::processEvents();
  auto* rows = window.findChild<QListView*>("rows");
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(rows->palette().isEqual(QPalette::Active, QPalette::Inactive))
      << "the rows look the same before the window has the keyboard";
  // An item view draws its rows on the viewport, so the paint events arrive there and not at the
  // list itself.
  PaintCounter counter(*rows->viewport());

  // The events are sent directly, so the result does not depend on the desktop's window manager.
  // Processing events after each one gives a scheduled repaint the chance to happen and be
  // counted.
  for (const QEvent::Type change : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
    QEvent event(change);
    QApplication::sendEvent(&window, &event);
    QApplication::processEvents();
  }
  EXPECT_EQ(counter.paints, 0);

  // The counterpart to the zero above: it shows that the counter does see a repaint when there is
  // one.
  model.moveSelection(1);
  QApplication::processEvents();
  EXPECT_GT(counter.paints, 0) << "a moved highlight is drawn";

  // The desktop's colours change: the panel follows them, still in one set.
  const QPalette before = QApplication::palette();
  QPalette changed = before;
  // The call without a group sets the colour for all groups; the next one makes the inactive group
  // differ, so the equality below holds only if the panel evens them out itself.
  changed.setColor(QPalette::Base, QColor(20, 30, 40));
  changed.setColor(QPalette::Inactive, QPalette::Base, QColor(50, 60, 70));
  QApplication::setPalette(changed);
  EXPECT_EQ(rows->palette().color(QPalette::Active, QPalette::Base), QColor(20, 30, 40));
  EXPECT_TRUE(rows->palette().isEqual(QPalette::Active, QPalette::Inactive));
  // The palette belongs to the whole application, so it is put back for the tests that follow in
  // this process.
  QApplication::setPalette(before);
}

}  // namespace
}  // namespace textorra::app
