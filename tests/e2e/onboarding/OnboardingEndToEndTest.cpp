// The onboarding at the application's start, as the entry wires it: the user defaults in
// the real file under $XDG_CONFIG_HOME, the window registry, the start-up rule, and the
// window under a real window manager, driven by real key presses.

#include <QAbstractButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "app/onboarding/OnboardingWindow.h"
#include "app/shell/AppWindows.h"
#include "app/shell/StartupOnboarding.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/system/linux/JsonDefaultsStore.h"
#include "platform/system/linux/QtScheduler.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/support/Fakes.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

// Plays several starts of the application inside one test process and checks which of them open
// the onboarding. Each Start builds its own services and window registry, but they share the
// defaults file below the fixture's temporary XDG_CONFIG_HOME, so that file carries the state from
// one run to the next. Key presses go through the X server to whichever window has the keyboard,
// so isOnScreen has to succeed before pressReturn is used. In both tests the first run ends with
// its scope before the second Start reads the file.
constexpr int kTimeoutMs = 10000;

// Reports every browser as absent, so the steps do not depend on what is installed or running on
// the test machine.
class NoBrowsers final : public BrowserProbe {
 public:
  bool isInstalled(const BrowserAutomation::Browser&) override { return false; }
  AutomationStatus status(const BrowserAutomation::Browser&) override {
    return AutomationStatus::notRunning();
  }
};

// One run of the application, up to the tray item's start-up rule.
struct Start {
  Start(std::vector<std::string>& calls, bool trustedAtLaunch)
      : permissions(trusting(accessibility, trustedAtLaunch), browsers) {
    // The factory keeps this and calls by reference: a Start must stay where it was built, and the
    // vector must outlive it.
    windows.add("onboarding", [this, &calls] {
      return std::make_unique<OnboardingWindow>(
          OnboardingServices{settings,
                             permissions,
                             browsers,
                             apiKey,
                             scheduler,
                             {[] {}, [&calls] { calls.push_back("relaunch"); }},
                             [] {},
                             [] { return true; },
                             {}},
          OnboardingViews{});
    });
    // The rule reads the stored settings, and the factory has to be registered before
    // showOnboarding can build from it. When the rule says no, window() stays null.
    if (onboardingOpensAtStart(settings)) {
      windows.showOnboarding();
    }
  }

  // Sets the trust and hands back the same fake, so that Permissions is constructed with the
  // launch state already in place. This needs accessibility declared before permissions.
  static platform::FakeAccessibility& trusting(platform::FakeAccessibility& fake, bool trusted) {
    fake.setTrusted(trusted);
    return fake;
  }

  // The unchecked cast holds because the only factory registered under this name makes an
  // OnboardingWindow; null passes through as null.
  OnboardingWindow* window() const {
    return static_cast<OnboardingWindow*>(windows.window("onboarding"));
  }

  // The path is worked out when a Start is constructed, so SetUp must have redirected
  // XDG_CONFIG_HOME by then.
  platform::JsonDefaultsStore defaults{platform::JsonDefaultsStore::standardFile()};
  AppSettings settings{defaults};
  platform::FakeAccessibility accessibility;
  NoBrowsers browsers;
  Permissions permissions;
  testing::FakeKeychainBackend keychain;
  platform::QtScheduler scheduler;
  // The fake keyring answers at once.
  struct AtOnce final : Executor {
    void execute(std::function<void()> work) override { work(); }
  } keyringRequests;
  KeyringAccess keyring{keychain, keyringRequests, scheduler};
  ApiKeyPresence apiKey{keyring};
  DesktopActivationPolicy policy;
  // Declared last and so destroyed first, while the settings, permissions and scheduler that its
  // windows refer to still exist.
  AppWindows windows{policy, scheduler};
};

class OnboardingEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
  }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }

  // Waits until the window manager has mapped the window and given it the keyboard.
  ::testing::AssertionResult isOnScreen(OnboardingWindow& window) {
    const auto id = static_cast<unsigned long>(window.winId());
    // Comparing ids, not just looking for the title, proves that the window found is this one; an
    // empty result never equals the id.
    if (!QTest::qWaitFor(
            [&] { return probe.windowTitled("Willkommen bei Textorra") == std::optional(id); },
            kTimeoutMs)) {
      return ::testing::AssertionFailure() << "no window titled \"Willkommen bei Textorra\"";
    }
    // The server's view and Qt's can differ for a moment, as Qt learns of the focus only by
    // handling events. Both must agree before keys are sent.
    if (!QTest::qWaitFor([&] { return probe.hasFocus(id) && window.isActiveWindow(); },
                         kTimeoutMs)) {
      return ::testing::AssertionFailure() << "the window did not get the keyboard";
    }
    return ::testing::AssertionSuccess();
  }

  // Waiting for the step after each key keeps the next Return from reaching the step before it.
  void pressReturn(const OnboardingWindow& window, OnboardingStep expected) {
    probe.tapKey(XK_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.flow().step() == expected; }, kTimeoutMs))
        << "Return did not lead to step " << static_cast<int>(expected);
  }

  e2e::DesktopProbe probe;
  testing::TempFolder config;
  QByteArray saved;
  std::vector<std::string> calls;
};

TEST_F(OnboardingEndToEndTest, AFirstStartOpensItAndOnceFinishedTheNextStartDoesNot) {
  {
    Start first(calls, true);
    ASSERT_NE(first.window(), nullptr) << "an empty configuration opens the onboarding";
    OnboardingWindow& window = *first.window();
    ASSERT_TRUE(isOnScreen(window));
    EXPECT_EQ(window.size(), QSize(760, 540));
    EXPECT_EQ(window.flow().step(), OnboardingStep::accessibility);

    pressReturn(window, OnboardingStep::tavo);
    pressReturn(window, OnboardingStep::browser);
    pressReturn(window, OnboardingStep::start);
    probe.tapKey(XK_Return);  // "Fertig"
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kTimeoutMs));
    EXPECT_EQ(first.windows.openCount(), 0);
  }
  Start second(calls, true);
  EXPECT_EQ(second.window(), nullptr) << "completed: the next start leaves it closed";
}

TEST_F(OnboardingEndToEndTest, ARestartForTrustGivenLateContinuesAtTheAssistantStep) {
  {
    Start first(calls, false);
    // Permissions was built while the fake still said no, so the trust arrives during the run,
    // which is the case that offers a restart.
    first.accessibility.setTrusted(true);  // given in the desktop's settings after launch
    ASSERT_NE(first.window(), nullptr);
    ASSERT_TRUE(isOnScreen(*first.window()));
    QAbstractButton* restart = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (auto* button : first.window()->findChildren<QAbstractButton*>()) {
            if (button->text() == QStringLiteral("Textorra neu starten") && button->isVisible()) {
              restart = button;
            }
          }
          return restart != nullptr;
        },
        kTimeoutMs))
        << "the poll shows the restart within about a second";
    restart->click();
    // The relaunch callback only records the call, so this process lives on and the second Start
    // plays the relaunched one.
    EXPECT_EQ(calls, std::vector<std::string>{"relaunch"});
    first.window()->close();  // the ending process closes the window
  }
  Start second(calls, true);
  ASSERT_NE(second.window(), nullptr) << "the stored resume step opens it again";
  EXPECT_EQ(second.window()->flow().step(), OnboardingStep::tavo);
  // The resume step is used up by opening: the second window is closed at tavo without being
  // finished, yet the third start opens nothing.
  EXPECT_FALSE(second.settings.onboardingResumeStep->has_value());
  second.window()->close();

  Start third(calls, true);
  EXPECT_EQ(third.window(), nullptr);
}

}  // namespace
}  // namespace textorra::app
