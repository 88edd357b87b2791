/*
 * Opens, hides and counts real widgets through AppWindows and checks what it tells the activation
 * policy. Factories registered under an identifier make the windows, a recording policy keeps the
 * order of the calls, and a hand-run scheduler holds the deferred raise back until a test runs it.
 * The rule behind the tests is that the application turns regular when a window opens and
 * accessory once the last one is gone. The placement test builds its own registry, because its
 * factories choose the window sizes.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <optional>

#include <gtest/gtest.h>

#include "app/shell/AppWindows.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

class RecordingPolicy final : public ActivationPolicy {
 public:
  void setRegular() override { calls.push_back("regular"); }
  void setAccessory() override { calls.push_back("accessory"); }
  void activate() override { calls.push_back("activate"); }
  std::vector<std::string> calls;
};

class AppWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* identifier : {"editor", "settings", "onboarding"}) {
      windows.add(identifier, [this, identifier] {
        // The counter starts at zero and grows with each window made, so a second opening that
        // reuses the widget leaves it at 1.
        ++made[identifier];
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QString::fromUtf8(identifier));
        return window;
      });
    }
  }

  // The policy and the scheduler come before the registry built on them, so they are also
  // destroyed after it.
  RecordingPolicy policy;
  testing::ManualScheduler scheduler;
  AppWindows windows{policy, scheduler};
  std::map<std::string, int> made;
};

TEST_F(AppWindowsTest, AWindowIsMadeOnItsFirstOpeningAndShownAgainOnLaterOnes) {
  windows.showEditor();
  QWidget* editor = windows.window("editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(policy.calls, (std::vector<std::string>{"regular", "activate", "regular", "activate"}))
      << "the opening, then the window reporting its appearance";
  scheduler.runDue();  // the deferred raise finds the window

  editor->hide();
  windows.showEditor();
  EXPECT_EQ(windows.window("editor"), editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(made["editor"], 1);
  EXPECT_EQ(windows.window("edit"), editor) << "found by a part of its identifier";
  EXPECT_EQ(windows.window("settings"), nullptr) << "not made yet";
}

TEST_F(AppWindowsTest, TheApplicationStaysRegularUntilItsLastWindowCloses) {
  windows.showEditor();
  windows.showSettings();
  EXPECT_EQ(windows.openCount(), 2);
  // Dropping the calls of the two openings leaves just what the closings cause: nothing from 2 to
  // 1, "accessory" from 1 to 0.
  policy.calls.clear();

  windows.window("editor")->hide();
  EXPECT_EQ(windows.openCount(), 1);
  EXPECT_TRUE(policy.calls.empty()) << "the settings window is still open";
  windows.window("settings")->hide();
  EXPECT_EQ(windows.openCount(), 0);
  EXPECT_EQ(policy.calls, std::vector<std::string>{"accessory"});
}

TEST_F(AppWindowsTest, SurplusDisappearancesStayAtZeroAndKeepTheTrayOnlyMode) {
  windows.windowAppeared();
  windows.windowDisappeared();
  // One disappearance too many: the count stays at 0 instead of reaching -1, so the next
  // appearance gives 1 and not 0.
  windows.windowDisappeared();
  EXPECT_EQ(windows.openCount(), 0);
  windows.windowAppeared();
  EXPECT_EQ(windows.openCount(), 1);
  EXPECT_EQ(policy.calls.back(), "activate");
}

TEST_F(AppWindowsTest, AWindowNobodyCanMakeOnlySwitchesThePolicy) {
  AppWindows bare(policy, scheduler);
  bare.showOnboarding();
  // One pair of calls, against two in the first test, because there is no window to report its
  // appearance.
  EXPECT_EQ(policy.calls, (std::vector<std::string>{"regular", "activate"}));
  EXPECT_EQ(bare.window("onboarding"), nullptr);
  scheduler.runDue();
}

TEST_F(AppWindowsTest, ARaiseStillPendingWhenTheRegistryIsGoneDoesNothing) {
  const auto makeEditor = [] { return std::make_unique<QWidget>(); };
  // The first registry's raise gets a scheduler of its own, so it can be held back while the
  // second registry's raise runs.
  testing::ManualScheduler goneOnesScheduler;
  // An optional keeps its value inside itself, which gives both registries the same address.
  std::optional<AppWindows> registry;
  registry.emplace(policy, goneOnesScheduler);
  registry->add("editor", makeEditor);
  registry->showEditor();
  registry.reset();
  // A registry made in the same place: a raise that still reached through the old address
  // would bring this one's editor to the front.
  registry.emplace(policy, scheduler);
  registry->add("editor", makeEditor);
  registry->showEditor();
  // The second registry's own raise has to be over before the other window becomes active, or it
  // could take the focus later and blur the result.
  scheduler.runDue();
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  goneOnesScheduler.runDue();
  // An activation asked for by the old raise would arrive as an event, so the queue is worked off
  // before the check.
  QApplication::processEvents();
  EXPECT_TRUE(other.isActiveWindow());
}

TEST(AppWindowsPlacement, AWindowOpensInTheMiddleOfTheScreenAndNoLargerThanItsFreeArea) {
  RecordingPolicy policy;
  testing::ManualScheduler scheduler;
  AppWindows windows{policy, scheduler};
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  windows.add("editor", [&] {
    auto window = std::make_unique<QWidget>();
    // On a free area of 1920 by 1040 this asks for 960 by 1240: the width fits, the height has to
    // be cut.
    window->resize(free.width() / 2, free.height() + 200);
    return window;
  });
  windows.add("settings", [] { return std::make_unique<QWidget>(); });

  windows.showEditor();
  const QWidget* editor = windows.window("editor");
  EXPECT_LE(editor->height(), free.height()) << "taller than the screen's free area: cut to fit";
  EXPECT_GE(editor->y(), free.top());
  // Rectangle centres are whole numbers and get rounded, so a centred window may be one pixel off.
  EXPECT_NEAR(editor->geometry().center().x(), free.center().x(), 1);

  windows.showSettings();
  const QWidget* settings = windows.window("settings");
  EXPECT_NEAR(settings->geometry().center().x(), free.center().x(), 1);
  EXPECT_NEAR(settings->geometry().center().y(), free.center().y(), 1);
}

}  // namespace
}  // namespace textorra::app
