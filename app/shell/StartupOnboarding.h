#pragma once

namespace textorra {
class AppSettings;
}

namespace textorra::app {

// Whether the onboarding window opens when the tray item first comes up: while onboarding
// was never completed, and whenever a resume step is stored (onboarding relaunched the
// application in the middle), even after it was completed.
bool onboardingOpensAtStart(const AppSettings& settings);

}  // namespace textorra::app
