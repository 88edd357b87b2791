/*
 * Drives the onboarding steps without a window, on fake services and virtual time. Calling
 * appeared and disappeared plays the opening and closing of the window: the first picks the step
 * to start on and begins polling for trust, the second completes onboarding and stops the polling.
 * In between, the tests move through the steps and read the marks, button titles and done states
 * derived from settings, permissions, browsers and the keyring. Keyring answers arrive once the
 * fixture is told to deliver them, so a step's state can lag behind what is stored.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/onboarding/OnboardingFlow.h"
#include "app/shell/StartupOnboarding.h"
#include "tests/app/onboarding/OnboardingFixture.h"

namespace textorra::app {
namespace {

using Step = OnboardingStep;
using Mark = OnboardingFlow::Mark;
using Trust = OnboardingFlow::AccessibilityState;

class OnboardingFlowTest : public ::testing::Test {
 protected:
  // Trust at launch has to be fixed while the services are constructed, because the flow
  // distinguishes it from trust that arrives later.
  explicit OnboardingFlowTest(bool trustedAtLaunch = false) : services(trustedAtLaunch) {}

  OnboardingFlow::Actions actions() {
    return {[this] { services.calls.push_back("openAccessibilitySettings"); },
            [this] {
              // The resume step is read at the moment of the call, so the recorded text proves
              // that it was stored before the relaunch. The fallback -9 would show up if nothing
              // had been stored.
              services.calls.push_back(
                  "relaunch with resume step " +
                  std::to_string(services.settings.onboardingResumeStep->value_or(-9)));
            }};
  }

  testing::OnboardingServicesFixture services;
  // Built from references into the services, so it has to be declared after them.
  OnboardingFlow flow{services.settings, services.permissions, services.apiKey, services.scheduler,
                      actions()};
};

struct ResumeCase {
  std::optional<std::int64_t> stored;
  Step opensOn;
};

// The stored numbers 0 to 3 are the steps in their order. Anything outside, such as 7 or -1, falls
// back to the first step. The value is removed in each case, valid or not, so that it applies to
// one opening.
TEST_F(OnboardingFlowTest, OpensOnTheStoredResumeStepOnceAndRemovesIt) {
  const std::vector<ResumeCase> cases = {
      {std::nullopt, Step::accessibility},
      {0, Step::accessibility},
      {1, Step::tavo},
      {2, Step::browser},
      {3, Step::start},
      {7, Step::accessibility},
      {-1, Step::accessibility},
  };
  for (const auto& [stored, opensOn] : cases) {
    SCOPED_TRACE(stored ? std::to_string(*stored) : "none");
    services.settings.onboardingResumeStep.set(stored);
    flow.select(Step::start);  // a step left over from an earlier showing does not count
    flow.appeared();
    EXPECT_EQ(flow.step(), opensOn);
    EXPECT_FALSE(services.settings.onboardingResumeStep->has_value());
    // Looks into the store as well, since the setting could read as empty while the key is still
    // there.
    EXPECT_FALSE(services.defaults.values.contains("onboardingResumeStep"));
    flow.disappeared();
  }
}

TEST_F(OnboardingFlowTest, StepsMoveByButtonsAndSidebarWithinTheirBounds) {
  flow.appeared();
  int changes = 0;
  auto connection = flow.stepChanged.connect([&] { ++changes; });
  flow.back();
  EXPECT_EQ(flow.step(), Step::accessibility) << "nothing before the first step";
  flow.next();
  flow.next();
  EXPECT_EQ(flow.step(), Step::browser);
  flow.select(Step::start);
  flow.next();
  EXPECT_EQ(flow.step(), Step::start) << "nothing after the last step";
  flow.back();
  EXPECT_EQ(flow.step(), Step::browser);
  // Two moves forward, the jump to the last step and one move back make 4. The attempts to go past
  // either end announce nothing.
  EXPECT_EQ(changes, 4);
}

TEST_F(OnboardingFlowTest, TheNextButtonMovesOnWithoutThePermissionAndTheLastStepHasNone) {
  flow.appeared();
  EXPECT_EQ(flow.nextTitle(), "Weiter");
  EXPECT_EQ(flow.accessibilityState(), Trust::notGranted);
  flow.next();
  EXPECT_EQ(flow.step(), Step::tavo);
  flow.select(Step::start);
  EXPECT_EQ(flow.nextTitle(), "");
  EXPECT_EQ(flow.mark(Step::start), Mark::current) << "the last step is never done";
}

TEST_F(OnboardingFlowTest, EveryCloseCompletesOnboardingSoItDoesNotOpenAtTheNextStart) {
  EXPECT_TRUE(onboardingOpensAtStart(services.settings));
  flow.appeared();
  flow.next();
  flow.disappeared();
  EXPECT_TRUE(*services.settings.onboardingCompleted);
  EXPECT_EQ(services.defaults.values.at("onboardingCompleted"), DefaultsValue{true});
  EXPECT_FALSE(onboardingOpensAtStart(services.settings));

  // Finishing by button has to complete onboarding by itself, so the flag set by the close above
  // is taken back first.
  services.settings.onboardingCompleted.set(false);
  flow.finish();
  EXPECT_TRUE(*services.settings.onboardingCompleted);
}

TEST_F(OnboardingFlowTest, AskingForTrustAsksThenOpensTheDesktopSettings) {
  // The request is refused, so the settings of the desktop are the remaining way to grant trust;
  // the request still has to come first.
  services.accessibility.grantOnRequest(false);
  flow.appeared();
  flow.requestAccessibility();
  EXPECT_EQ(services.accessibility.trustRequests(), 1);
  EXPECT_EQ(services.calls, std::vector<std::string>{"openAccessibilitySettings"});
  EXPECT_EQ(flow.accessibilityState(), Trust::notGranted) << "refused: the button stays";
}

TEST_F(OnboardingFlowTest, TrustGivenAfterLaunchNeedsARestartThatResumesAtTheAssistantStep) {
  services.accessibility.grantOnRequest(true);
  flow.appeared();
  flow.requestAccessibility();
  EXPECT_EQ(flow.accessibilityState(), Trust::restartNeeded);
  EXPECT_FALSE(flow.isDone(Step::accessibility));
  EXPECT_EQ(flow.mark(Step::accessibility), Mark::current);

  flow.restart();
  EXPECT_EQ(services.calls.back(), "relaunch with resume step 1") << "stored before relaunching";
  // Whatever the closing stores meanwhile, the next start opens on the assistant step.
  flow.disappeared();
  // An ordinary close completes onboarding and keeps it shut at the next start. After a restart
  // was asked for it has to open again, or the stored step would not be used.
  EXPECT_TRUE(onboardingOpensAtStart(services.settings));
  flow.appeared();
  EXPECT_EQ(flow.step(), Step::tavo);
}

class TrustedAtLaunchTest : public OnboardingFlowTest {
 protected:
  TrustedAtLaunchTest() : OnboardingFlowTest(true) {}
};

TEST_F(TrustedAtLaunchTest, TrustGivenBeforeLaunchMarksTheFirstStepDone) {
  flow.appeared();
  EXPECT_EQ(flow.accessibilityState(), Trust::granted);
  EXPECT_TRUE(flow.isDone(Step::accessibility));
  EXPECT_EQ(flow.mark(Step::accessibility), Mark::done);
  EXPECT_EQ(flow.mark(Step::tavo), Mark::open);
}

TEST_F(TrustedAtLaunchTest, TrustIsPolledEverySecondWhileTheFirstStepIsOnScreenOnly) {
  flow.appeared();
  services.accessibility.setTrusted(false);
  // 0.99 and 0.01 seconds add up to the polling interval of one second. Until then the flow keeps
  // the state it read before, although trust is already gone.
  services.scheduler.advance(0.99);
  EXPECT_EQ(flow.accessibilityState(), Trust::granted) << "no tick before a second has passed";
  services.scheduler.advance(0.01);
  EXPECT_EQ(flow.accessibilityState(), Trust::notGranted) << "the request button comes back";

  services.accessibility.setTrusted(true);
  flow.next();
  services.scheduler.advance(5);
  EXPECT_EQ(flow.accessibilityState(), Trust::notGranted) << "other steps do not poll";
  // Leaving the first step has to cancel the timer and not just ignore its ticks, so nothing may
  // be left in the scheduler.
  EXPECT_EQ(services.scheduler.pendingCount(), 0u);

  flow.select(Step::accessibility);
  services.scheduler.advance(1);
  EXPECT_EQ(flow.accessibilityState(), Trust::granted);
  // A second change after another second shows that the timer is set again after a tick.
  services.accessibility.setTrusted(false);
  services.scheduler.advance(1);
  EXPECT_EQ(flow.accessibilityState(), Trust::notGranted) << "it keeps polling";

  flow.disappeared();
  EXPECT_EQ(services.scheduler.pendingCount(), 0u) << "a closed window does not poll";
}

struct AssistantCase {
  const char* name;
  bool consent;
  std::optional<std::string> key;
  bool keyringFails;
  bool done;
};

// Consent and key are both needed. An empty key still counts as stored, since presence is asked
// and not content, while a keyring that can't be read counts as no key.
TEST_F(OnboardingFlowTest, TheAssistantStepIsDoneWithConsentAndAStoredKey) {
  const std::vector<AssistantCase> cases = {
      {"nothing", false, std::nullopt, false, false},
      {"consent without a key", true, std::nullopt, false, false},
      {"a key without consent", false, "sk-1", false, false},
      {"consent and a key", true, "sk-1", false, true},
      {"consent and an empty key", true, "", false, true},
      {"consent and a locked keyring", true, "sk-1", true, false},
  };
  flow.appeared();
  flow.select(Step::tavo);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Consent is a date, so giving it means storing some value and withdrawing it means storing
    // none.
    services.settings.tavoConsentDate.set(c.consent ? std::optional<double>(1000) : std::nullopt);
    services.keychain.items.clear();
    if (c.key) {
      services.storeKey(*c.key);
    }
    services.keychain.failReads = c.keyringFails;
    // This makes the flow ask the keyring again; the answer waits in the fake executor until the
    // next line delivers it. Without both calls the step would still show the result of the
    // previous case.
    flow.assistantChanged();
    services.keyringAnswers();
    EXPECT_EQ(flow.isDone(Step::tavo), c.done);
    EXPECT_EQ(flow.showsOffer(), !c.done);
    EXPECT_EQ(flow.nextTitle(), c.done ? "Weiter" : "Ohne Tavo weiter");
    EXPECT_EQ(flow.mark(Step::tavo), c.done ? Mark::done : Mark::current);
  }
  // As last heard: asking whether the step is done never waits on the keyring.
  services.keychain.failReads = false;
  // The last case left consent and a key behind, so with reads working again the step becomes
  // done. The key is then removed without telling the flow, which has to stay with the last answer
  // and queue no new request.
  flow.assistantChanged();
  services.keyringAnswers();
  services.keychain.items.clear();
  EXPECT_TRUE(flow.isDone(Step::tavo));
  EXPECT_EQ(services.keyringRequests.pendingCount(), 0u);
}

struct BrowserCase {
  const char* name;
  std::map<std::string, AutomationStatus> installed;
  bool done;
};

// A browser that isn't running doesn't hold the step up, but one still undecided does. With no
// browser installed there is no status at all, and the step stays undone.
TEST_F(OnboardingFlowTest, TheBrowserStepIsDoneWithAStatusAndNoneUndecided) {
  const std::vector<BrowserCase> cases = {
      {"no browser installed", {}, false},
      {"one running, one not",
       {{"firefox", AutomationStatus::granted()},
        {"google-chrome", AutomationStatus::notRunning()}},
       true},
      {"one never asked",
       {{"firefox", AutomationStatus::granted()},
        {"google-chrome", AutomationStatus::notDetermined()}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    services.browsers.installed = c.installed;
    // The previous case ended on the browser step; starting elsewhere makes the later selection a
    // real visit.
    flow.select(Step::start);
    flow.appeared();  // reads the browsers again
    flow.select(Step::browser);
    EXPECT_EQ(flow.isDone(Step::browser), c.done);
    EXPECT_EQ(flow.nextTitle(), c.done ? "Weiter" : "Ohne Browser-Zugriff weiter");
    flow.disappeared();
  }
}

TEST_F(OnboardingFlowTest, TheBrowserStepIsTickedOnlyOnceItWasOnScreen) {
  services.browsers.installed = {{"firefox", AutomationStatus::granted()}};
  flow.appeared();
  // The granted status alone would be enough for a tick, so the missing visit is what holds it
  // back. Once visited, the mark stays after moving on to another step.
  EXPECT_FALSE(flow.isDone(Step::browser));
  EXPECT_EQ(flow.mark(Step::browser), Mark::open);
  flow.select(Step::browser);
  flow.select(Step::start);
  EXPECT_EQ(flow.mark(Step::browser), Mark::done);
  flow.disappeared();
  flow.appeared();
  EXPECT_EQ(flow.mark(Step::browser), Mark::open) << "a window opened anew starts unvisited";
}

}  // namespace
}  // namespace textorra::app
