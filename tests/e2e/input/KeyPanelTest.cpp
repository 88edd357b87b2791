#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/screens/KeyPanel.h"
#include "platform/screens/linux/QtScreens.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::platform {
namespace {

constexpr int kTimeoutMs = 10000;

bool hasState(const std::vector<std::string>& states, const std::string& state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

// Whether the window shows on every workspace, above other windows and outside task bars
// and pagers. Window managers show "every workspace" as the sticky state, as the desktop
// number 0xFFFFFFFF, or both.
bool isMarkedAsPanel(const e2e::DesktopProbe& probe, unsigned long window) {
  const auto states = probe.windowStates(window);
  return hasState(states, "_NET_WM_STATE_ABOVE") &&
         hasState(states, "_NET_WM_STATE_SKIP_TASKBAR") &&
         hasState(states, "_NET_WM_STATE_SKIP_PAGER") &&
         (hasState(states, "_NET_WM_STATE_STICKY") || probe.desktop(window) == 0xFFFFFFFFUL);
}

std::string describeMarks(const e2e::DesktopProbe& probe, unsigned long window) {
  std::string text = "states:";
  for (const auto& state : probe.windowStates(window)) {
    text += " " + state;
  }
  return text + "; desktop " + std::to_string(probe.desktop(window).value_or(0));
}

// The primary screen on the left, a smaller one to its right with the tops aligned.
const QRect kPrimary(0, 0, 1280, 1080);
const QRect kSecond(1280, 0, 640, 480);

class KeyPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    ASSERT_TRUE(layout.isActive()) << "the X server cannot split its screen into monitors";
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
          const auto all = QGuiApplication::screens();
          return all.size() == 2 && QGuiApplication::primaryScreen()->geometry() == kPrimary;
        },
        kTimeoutMs))
        << "Qt did not see the two monitors";
  }

  e2e::DesktopProbe probe;
  e2e::MonitorLayout layout{probe, {kPrimary, kSecond}};
};

TEST_F(KeyPanelTest, ScreensAndThePointerAreInCocoaCoordinates) {
  const QtScreens screens;
  const auto all = screens.screens();
  ASSERT_EQ(all.size(), 2U);
  EXPECT_EQ(all[0].frame, (Rect{0, 0, 1280, 1080}));
  EXPECT_EQ(all[1].frame, (Rect{1280, 600, 640, 480}));
  EXPECT_EQ(screens.primaryScreenHeight(), 1080);

  probe.movePointer({1500, 100});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return screens.mouseLocation() == Point{1500, 979};
      },
      kTimeoutMs));
  EXPECT_TRUE(all[1].frame.contains(screens.mouseLocation()));
  EXPECT_EQ(screens.mainScreen(), all[1]);
  probe.movePointer({10, 0});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return screens.mouseLocation() == Point{10, 1079};
      },
      kTimeoutMs));
  EXPECT_EQ(screens.mainScreen(), all[0]);
}

TEST_F(KeyPanelTest, ShowsAtItsCocoaFrameOnTheSecondScreenAndTakesTheKeyboard) {
  KeyPanel panel({560, 380});
  QSignalSpy resigned(&panel, &KeyPanel::resignedKey);
  // On the second screen: its top edge lies 50 points below the desktop's top.
  panel.setFrame({1300, 650, 560, 380});
  panel.makeKeyAndOrderFront();
  const auto window = panel.winId();

  EXPECT_TRUE(
      QTest::qWaitFor([&] { return probe.rootPosition(window) == QPoint(1300, 50); }, kTimeoutMs))
      << "the panel is at " << probe.rootPosition(window).value_or(QPoint()).x() << ","
      << probe.rootPosition(window).value_or(QPoint()).y();
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe.hasFocus(window); }, kTimeoutMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isActiveWindow(); }, kTimeoutMs));
  EXPECT_EQ(panel.frame(), (Rect{1300, 650, 560, 380}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return isMarkedAsPanel(probe, window); }, kTimeoutMs))
      << describeMarks(probe, window);
  EXPECT_EQ(QtScreens().mainScreen()->frame, (Rect{1280, 600, 640, 480}));
  EXPECT_EQ(resigned.count(), 0);

  // The window manager drops the marks of a hidden window; showing again restores them.
  panel.orderOut();
  ASSERT_TRUE(QTest::qWaitFor([&] { return resigned.count() == 1; }, kTimeoutMs));
  EXPECT_FALSE(panel.isVisible());
  panel.setFrame({100, 114, 560, 380});
  panel.makeKeyAndOrderFront();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return probe.rootPosition(window) == QPoint(100, 586); }, kTimeoutMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe.hasFocus(window); }, kTimeoutMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return isMarkedAsPanel(probe, window); }, kTimeoutMs))
      << describeMarks(probe, window);
}

TEST_F(KeyPanelTest, TakesTheKeyboardFromAnotherApplicationAndResignsWhenItIsActivated) {
  e2e::FormFixture form;
  const auto formState =
      [&form](const std::function<bool(const e2e::FormFixture::State&)>& condition) {
        return QTest::qWaitFor(
            [&] {
              const auto state = form.state();
              return state && condition(*state);
            },
            kTimeoutMs);
      };
  ASSERT_TRUE(formState([](const auto& state) { return state.active && state.focus == "Name"; }));
  // The user has just typed into the form, so it is the most recent window of the user.
  const auto keys = XTestKeyStrokePoster::open();
  ASSERT_TRUE(keys);
  keys->post(VirtualKey::a, 0);
  ASSERT_TRUE(formState([](const auto& state) { return state.fields.at("Name") == "a"; }));

  KeyPanel panel({560, 380});
  QSignalSpy resigned(&panel, &KeyPanel::resignedKey);
  panel.setFrame({100, 500, 560, 380});
  panel.makeKeyAndOrderFront();
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe.hasFocus(panel.winId()); }, kTimeoutMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isActiveWindow(); }, kTimeoutMs));
  EXPECT_TRUE(formState([](const auto& state) { return !state.active; }));
  EXPECT_EQ(resigned.count(), 0);

  const auto formWindow = probe.windowTitled("Rechnungsadresse");
  ASSERT_TRUE(formWindow);
  probe.activate(*formWindow);
  EXPECT_TRUE(QTest::qWaitFor([&] { return resigned.count() == 1; }, kTimeoutMs));
  EXPECT_TRUE(panel.isVisible()) << "losing the keyboard alone does not hide the panel";
  EXPECT_TRUE(formState([](const auto& state) { return state.active; }));

  // The user types on in the form; asked again, the visible panel takes the keyboard back.
  keys->post(VirtualKey::c, 0);
  ASSERT_TRUE(formState([](const auto& state) { return state.fields.at("Name") == "ac"; }));
  panel.makeKeyAndOrderFront();
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe.hasFocus(panel.winId()); }, kTimeoutMs));
  EXPECT_TRUE(formState([](const auto& state) { return !state.active; }));
}

// Notes when the watched widget receives a mouse press.
class PressWatcher : public QObject {
 public:
  bool pressed = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    pressed = pressed || event->type() == QEvent::MouseButtonPress;
    return QObject::eventFilter(watched, event);
  }
};

TEST_F(KeyPanelTest, DraggingTheBackgroundMovesThePanel) {
  KeyPanel panel({560, 380});
  panel.setFrame({100, 500, 560, 380});
  panel.makeKeyAndOrderFront();
  const auto window = panel.winId();
  const QPoint start(100, 200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.rootPosition(window) == start; }, kTimeoutMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.hasFocus(window); }, kTimeoutMs));

  // The window manager takes the move over from Qt some time after the press; until it has,
  // the pointer's motions pass it by. Each step nudges the pointer until the panel follows.
  PressWatcher watcher;
  panel.installEventFilter(&watcher);
  const QPoint grabbed(300, 300);
  probe.movePointer(grabbed);
  probe.pressButton();
  ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.pressed; }, kTimeoutMs));
  for (const QPoint pointer : {QPoint(350, 310), QPoint(450, 340)}) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          probe.movePointer(pointer + QPoint(1, 0));
          probe.movePointer(pointer);
          return probe.rootPosition(window) == start + pointer - grabbed;
        },
        kTimeoutMs))
        << "the panel is at " << probe.rootPosition(window).value_or(QPoint()).x() << ","
        << probe.rootPosition(window).value_or(QPoint()).y();
  }
  probe.releaseButton();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return panel.frame() == Rect{250, 460, 560, 380};
      },
      kTimeoutMs));
}

}  // namespace
}  // namespace textorra::platform
