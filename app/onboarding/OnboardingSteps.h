#pragma once

// The content of each onboarding step, and the views of other windows the steps embed.

#include <QWidget>
#include <functional>

#include "app/context/BrowserAutomation.h"
#include "app/context/BrowserProbe.h"
#include "app/onboarding/OnboardingFlow.h"

namespace textorra::app {

// Makers of the views the steps embed; each made view belongs to `parent`. A missing maker
// leaves its place empty.
struct OnboardingViews {
  // The assistant settings (consent, key, switch). They call `changed` after every change
  // of the consent or the stored key, so the step's offer and the footer follow.
  std::function<QWidget*(QWidget* parent, std::function<void()> changed)> tavoSettings;
  // The access row of one installed browser.
  std::function<QWidget*(const BrowserAutomation::Browser& browser, QWidget* parent)>
      browserAccessRow;
  // The recorder of the picker's shortcut, titled "Tastenkürzel".
  std::function<QWidget*(QWidget* parent)> shortcutRecorder;
  // The switch for starting at login.
  std::function<QWidget*(QWidget* parent)> launchAtLogin;
};

// One step's content and how it follows what it shows.
struct OnboardingStepContent {
  QWidget* widget = nullptr;
  // Called after every change the step may show (trust, consent, key, browsers).
  std::function<void()> refresh;
};

OnboardingStepContent makeAccessibilityStep(OnboardingFlow& flow);
OnboardingStepContent makeTavoStep(OnboardingFlow& flow, const OnboardingViews& views,
                                   std::function<void()> changed);
OnboardingStepContent makeBrowserStep(BrowserProbe& browsers, const OnboardingViews& views);
// `showsExamplesHint`: whether the sample group exists, which the hint under the form names.
OnboardingStepContent makeStartStep(const OnboardingViews& views, bool showsExamplesHint);

}  // namespace textorra::app
