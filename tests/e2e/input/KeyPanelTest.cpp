#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/screens/KeyPanel.h"
#include "platform/screens/linux/QtScreens.h"
#include "tests/e2e/input/DesktopProbe.h"

namespace textorra::platform {
namespace {

constexpr int kTimeoutMs = 10000;

bool hasState(const std::vector<std::string>& states, const std::string& state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

void expectMarkedForAllWorkspaces(const e2e::DesktopProbe& probe, unsigned long window) {
  const auto states = probe.windowStates(window);
  for (const char* state :
       {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    EXPECT_TRUE(hasState(states, state)) << state;
  }
  // Window managers show "on every workspace" as the sticky state, as the desktop number
  // 0xFFFFFFFF, or both.
  EXPECT_TRUE(hasState(states, "_NET_WM_STATE_STICKY") || probe.desktop(window) == 0xFFFFFFFFUL);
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
  expectMarkedForAllWorkspaces(probe, window);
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
  expectMarkedForAllWorkspaces(probe, window);
}

}  // namespace
}  // namespace textorra::platform
