/*
 * Checks where the picker is anchored for a field of the application's own windows, and when such
 * a field counts as the target at all. One table drives the anchor calculation on plain
 * rectangles. The fixture then builds a real Qt window with one marked and one unmarked line edit
 * and feeds a fake workspace with what the desktop calls frontmost. A field is reported when it is
 * marked, has the keyboard, and the workspace names its window as the active one, so the tests
 * break one of these conditions at a time.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/AppIdentity.h"
#include "app/insert/FocusedOwnField.h"
#include "app/insert/OwnField.h"
#include "platform/screens/KeyPanel.h"
#include "platform/workspace/fake/FakeWorkspace.h"

namespace textorra::app {
namespace {

// A frame of ordinary height is the anchor itself, moved into coordinates that start at the
// primary screen's corner: x 1700 with the primary screen at 1600 gives 100. A frame 400 high is
// too tall to anchor to, so the cursor's rectangle takes over. When neither has a size there is no
// anchor.
TEST(OwnFieldTest, TheAnchorIsTheFrameOrElseTheCursorFromThePrimaryScreensCorner) {
  struct Case {
    const char* name;
    Rect frame;
    Rect cursor;
    Point primaryOrigin;
    std::optional<Rect> anchor;
  };
  const std::vector<Case> cases = {
      {"a line", {100, 200, 300, 30}, {110, 205, 1, 20}, {0, 0}, Rect{100, 200, 300, 30}},
      {"primary screen right of another",
       {1700, 200, 300, 30},
       {},
       {1600, 0},
       Rect{100, 200, 300, 30}},
      {"a tall text area", {100, 200, 300, 400}, {110, 250, 1, 20}, {0, 0}, Rect{110, 250, 1, 20}},
      {"no size at all", {100, 200, 0, 0}, {100, 200, 0, 0}, {0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ownFieldAnchor(c.frame, c.cursor, c.primaryOrigin), c.anchor);
  }
}

class FocusedOwnFieldTest : public ::testing::Test {
 protected:
  // The window has to be shown and active before its id goes to the fake workspace, because the
  // tests compare that id with the window Qt has in front. A failed wait here ends the test before
  // its body runs.
  void SetUp() override {
    window.setWindowTitle(QStringLiteral("Willkommen bei Textorra"));
    auto* layout = new QVBoxLayout(&window);
    marked = new QLineEdit(&window);
    marked->setAccessibleName(QStringLiteral("Hier ausprobieren"));
    marked->setPlaceholderText(QStringLiteral("Klick hier und drück das Tastenkürzel"));
    acceptPickerInsertion(*marked);
    other = new QLineEdit(&window);
    layout->addWidget(marked);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The desktop has made it the active window too.
    workspace.setFrontmost(
        platform::RunningApplication{::getpid(), std::nullopt, std::nullopt, window.winId()});
  }

  QWidget window;
  // Both line edits are children of the window, which deletes them; these pointers own nothing.
  QLineEdit* marked = nullptr;
  QLineEdit* other = nullptr;
  platform::FakeWorkspace workspace;
  // Declared after the workspace it is built from, so it is also destroyed before it.
  FocusedOwnField fields{workspace};
};

TEST_F(FocusedOwnFieldTest, AMarkedFieldWithTheKeyboardDescribesItselfAndItsWindow) {
  marked->setFocus();
  // Focus can arrive with a later event, so the test waits for it before asking for the field.
  ASSERT_TRUE(QTest::qWaitFor([&] { return marked->hasFocus(); }));
  const std::optional<OwnField> own = fields.focused();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->window.processIdentifier, ::getpid());
  EXPECT_EQ(own->window.window, static_cast<std::uint64_t>(window.winId()));
  EXPECT_EQ(own->window.bundleIdentifier, std::string(kApplicationID));
  EXPECT_EQ(own->context.windowTitle, "Willkommen bei Textorra");
  EXPECT_EQ(own->context.fieldRole, "AXTextField");
  EXPECT_EQ(own->context.fieldLabel, "Hier ausprobieren");
  EXPECT_EQ(own->context.fieldPlaceholder, "Klick hier und drück das Tastenkürzel");
  EXPECT_FALSE(own->context.isSecureField);
  // mapToGlobal counts from the origin of the whole desktop, while the anchor counts from the
  // primary screen's corner. The difference matters as soon as another screen lies left of or
  // above the primary one.
  const QPoint corner =
      marked->mapToGlobal(QPoint(0, 0)) - QGuiApplication::primaryScreen()->geometry().topLeft();
  EXPECT_EQ(own->anchor,
            (Rect{static_cast<double>(corner.x()), static_cast<double>(corner.y()),
                  static_cast<double>(marked->width()), static_cast<double>(marked->height())}));
}

TEST_F(FocusedOwnFieldTest, AnUnmarkedFieldOrAnInactiveWindowIsNoTarget) {
  other->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
  EXPECT_EQ(fields.focused(), std::nullopt) << "an unmarked field";
  EXPECT_TRUE(fields.windowInFront()) << "the window is in front all the same";
  // The marked field gets the focus first, so that the missing mark can't be the reason for the
  // empty result that follows.
  marked->setFocus();
  window.hide();
  EXPECT_EQ(fields.focused(), std::nullopt) << "a hidden window";
  EXPECT_FALSE(fields.windowInFront()) << "a hidden window";
}

// Qt keeps a window active a moment after the desktop moved on to another application.
TEST_F(FocusedOwnFieldTest, TheDesktopsActiveWindowDecidesWhetherOursIsInFront) {
  marked->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return marked->hasFocus(); }));
  // Neither the process id nor the window id is ours, and the marked field still has Qt's focus.
  // The answer therefore has to come from the workspace and not from Qt.
  workspace.setFrontmost(platform::RunningApplication{4242, "org.example.Form", "Formular", 7});
  EXPECT_EQ(fields.focused(), std::nullopt);
  EXPECT_FALSE(fields.windowInFront());
}

// The picker and the form-fill panel take the keyboard for the application behind them.
TEST_F(FocusedOwnFieldTest, OurPanelWithTheKeyboardIsNoWindowInFront) {
  platform::KeyPanel panel(Size{300, 200});
  panel.show();
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
  // The panel belongs to this very process, so comparing process ids would not be enough to tell
  // it from a window of ours that can take an insertion.
  workspace.setFrontmost(
      platform::RunningApplication{::getpid(), std::nullopt, std::nullopt, panel.winId()});
  EXPECT_FALSE(fields.windowInFront());
  EXPECT_EQ(fields.focused(), std::nullopt);
}

}  // namespace
}  // namespace textorra::app
