#include "app/onboarding/OnboardingFlow.h"

#include <utility>

#include "app/onboarding/OnboardingTexts.h"

namespace textorra::app {

std::optional<OnboardingStep> onboardingStep(std::int64_t raw) {
  if (raw < 0 || raw > 3) {
    return std::nullopt;
  }
  return static_cast<OnboardingStep>(raw);
}

OnboardingFlow::OnboardingFlow(AppSettings& settings, Permissions& permissions,
                               ApiKeyPresence& apiKey, Scheduler& scheduler, Actions actions)
    : settings_(settings),
      permissions_(permissions),
      apiKey_(apiKey),
      scheduler_(scheduler),
      actions_(std::move(actions)) {}

OnboardingFlow::~OnboardingFlow() {
  pollTick_.cancel();
}

void OnboardingFlow::setStep(OnboardingStep step) {
  if (step == step_) {
    return;
  }
  step_ = step;
  browserVisited_ = browserVisited_ || step == OnboardingStep::browser;
  updatePolling();
  stepChanged.emit();
}

void OnboardingFlow::select(OnboardingStep step) {
  setStep(step);
}

void OnboardingFlow::back() {
  if (step_ != OnboardingStep::accessibility) {
    setStep(static_cast<OnboardingStep>(static_cast<std::int64_t>(step_) - 1));
  }
}

void OnboardingFlow::next() {
  if (step_ != OnboardingStep::start) {
    setStep(static_cast<OnboardingStep>(static_cast<std::int64_t>(step_) + 1));
  }
}

void OnboardingFlow::appeared() {
  onScreen_ = true;
  OnboardingStep first = OnboardingStep::accessibility;
  if (const auto resume = *settings_.onboardingResumeStep) {
    first = onboardingStep(*resume).value_or(OnboardingStep::accessibility);
    settings_.onboardingResumeStep.set(std::nullopt);
  }
  // A window opened anew starts from the beginning, even when its last showing ended on
  // another step.
  step_ = first;
  browserVisited_ = first == OnboardingStep::browser;
  updatePolling();
  stepChanged.emit();
  permissions_.refreshAccessibility();
  permissions_.refreshBrowsers();
  apiKey_.refresh();
}

void OnboardingFlow::disappeared() {
  onScreen_ = false;
  updatePolling();
  settings_.onboardingCompleted.set(true);
}

void OnboardingFlow::finish() {
  settings_.onboardingCompleted.set(true);
}

bool OnboardingFlow::isDone(OnboardingStep step) const {
  switch (step) {
    case OnboardingStep::accessibility:
      return permissions_.accessibilityGranted() && permissions_.accessibilityGrantedAtLaunch();
    case OnboardingStep::tavo:
      // An empty stored key counts: the switch needs consent and a key, not a good key.
      // Only whether the item is there, as last heard: its value is never loaded for this,
      // and the keyring is never waited for.
      return settings_.hasTavoConsent() && apiKey_.stored();
    case OnboardingStep::browser:
      // No browser asks anything here, so a status alone would tick the step before the
      // user has seen it.
      return browserVisited_ && !permissions_.browserNeedsPermission() &&
             !permissions_.browserStatus().empty();
    case OnboardingStep::start:
      return false;
  }
  return false;
}

OnboardingFlow::Mark OnboardingFlow::mark(OnboardingStep step) const {
  if (isDone(step)) {
    return Mark::done;
  }
  return step == step_ ? Mark::current : Mark::open;
}

OnboardingFlow::AccessibilityState OnboardingFlow::accessibilityState() const {
  if (!permissions_.accessibilityGranted()) {
    return AccessibilityState::notGranted;
  }
  return permissions_.accessibilityGrantedAtLaunch() ? AccessibilityState::granted
                                                     : AccessibilityState::restartNeeded;
}

std::string_view OnboardingFlow::nextTitle() const {
  switch (step_) {
    case OnboardingStep::accessibility:
      return onboardingTexts::next;
    case OnboardingStep::tavo:
      return isDone(step_) ? onboardingTexts::next : onboardingTexts::nextWithoutTavo;
    case OnboardingStep::browser:
      return isDone(step_) ? onboardingTexts::next : onboardingTexts::nextWithoutBrowser;
    case OnboardingStep::start:
      return {};
  }
  return {};
}

void OnboardingFlow::requestAccessibility() {
  permissions_.requestAccessibility();
  if (actions_.openAccessibilitySettings) {
    actions_.openAccessibilitySettings();
  }
}

void OnboardingFlow::restart() {
  settings_.onboardingResumeStep.set(static_cast<std::int64_t>(OnboardingStep::tavo));
  if (actions_.relaunch) {
    actions_.relaunch();
  }
}

void OnboardingFlow::updatePolling() {
  const bool wanted = onScreen_ && step_ == OnboardingStep::accessibility;
  if (!wanted) {
    pollTick_.cancel();
    pollTick_ = {};
  } else if (pollTick_.isEmpty()) {
    pollTick_ = scheduler_.schedule(kPollInterval, [this] { poll(); });
  }
}

void OnboardingFlow::poll() {
  // The next tick is due one interval after this one, whatever the read costs.
  pollTick_ = scheduler_.schedule(kPollInterval, [this] { poll(); });
  permissions_.refreshAccessibility();
}

}  // namespace textorra::app
