/*
 * Writes onboarding settings with one AppSettings, reads them back with another over the same
 * store, and checks whether onboarding would open at start.
 */
#include <gtest/gtest.h>

#include "app/shell/StartupOnboarding.h"
#include "core/services/AppSettings.h"
#include "tests/support/Fakes.h"

namespace textorra::app {
namespace {

TEST(StartupOnboardingTest, OpensWhileUnfinishedOrAResumeStepIsStored) {
  struct Case {
    bool completed;
    std::optional<std::int64_t> resumeStep;
    bool opens;
  };
  // The third case matters most: a finished onboarding still opens when a step is stored, here 1.
  for (const Case& c : {Case{false, std::nullopt, true}, Case{true, std::nullopt, false},
                        Case{true, 1, true}, Case{false, 3, true}}) {
    testing::FakeDefaultsStore defaults;
    {
      // Gone before the read below, so the answer has to come from the store.
      AppSettings earlier(defaults);
      earlier.onboardingCompleted.set(c.completed);
      earlier.onboardingResumeStep.set(c.resumeStep);
    }
    const AppSettings atStart(defaults);
    EXPECT_EQ(onboardingOpensAtStart(atStart), c.opens)
        << "completed " << c.completed << ", resume step " << c.resumeStep.value_or(-1);
  }
}

}  // namespace
}  // namespace textorra::app
