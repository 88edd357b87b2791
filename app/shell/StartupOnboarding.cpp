/*
 * Decides from two stored settings whether onboarding opens; either reason alone is enough.
 */
#include "app/shell/StartupOnboarding.h"

#include "core/services/AppSettings.h"

namespace textorra::app {

bool onboardingOpensAtStart(const AppSettings& settings) {
  return !*settings.onboardingCompleted || settings.onboardingResumeStep->has_value();
}

}  // namespace textorra::app
