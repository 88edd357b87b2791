#pragma once

// What the onboarding window does, without widgets: which step is on screen, which steps
// are done, what the accessibility step and the footer offer, the resume step across a
// restart, and the accessibility poll while that step is on screen. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "app/context/Permissions.h"
#include "core/observe/Signal.h"
#include "core/seams/Scheduler.h"
#include "core/services/AppSettings.h"
#include "core/store/ApiKeyPresence.h"

namespace textorra::app {

enum class OnboardingStep : std::int64_t { accessibility = 0, tavo = 1, browser = 2, start = 3 };

inline constexpr OnboardingStep kOnboardingSteps[] = {OnboardingStep::accessibility,
                                                      OnboardingStep::tavo, OnboardingStep::browser,
                                                      OnboardingStep::start};

// The step with this raw value; none for anything but 0 to 3.
std::optional<OnboardingStep> onboardingStep(std::int64_t raw);

class OnboardingFlow {
 public:
  // How a step's row in the sidebar is marked.
  enum class Mark { done, current, open };
  // What the accessibility step shows below its explanation.
  enum class AccessibilityState {
    // Granted after launch: "Erlaubt", the restart text and its button.
    restartNeeded,
    granted,
    // The request button and its hint.
    notGranted,
  };

  struct Actions {
    // Opens the desktop's accessibility settings (where one is known).
    std::function<void()> openAccessibilitySettings;
    // Ends this process and starts the application again.
    std::function<void()> relaunch;
  };

  static constexpr double kPollInterval = 1.0;

  // Each must outlive the flow.
  // Whether the assistant's key is stored comes from `apiKey`, asked again when the window
  // appears and when the assistant step may have stored or removed it.
  OnboardingFlow(AppSettings& settings, Permissions& permissions, ApiKeyPresence& apiKey,
                 Scheduler& scheduler, Actions actions);
  ~OnboardingFlow();
  OnboardingFlow(const OnboardingFlow&) = delete;
  OnboardingFlow& operator=(const OnboardingFlow&) = delete;

  OnboardingStep step() const { return step_; }
  // Any step can be chosen at any time.
  void select(OnboardingStep step);
  // The step before; nothing on the first.
  void back();
  // The step after; nothing on the last.
  void next();

  // The window came on screen: it starts on the first step, or on the stored resume step,
  // which is then removed; trust and the browsers are read again.
  void appeared();
  // The window went away, whichever way it was closed: onboarding counts as completed.
  void disappeared();
  // "Fertig".
  void finish();
  // The assistant step's view changed something: the key may have been stored or removed.
  void assistantChanged() { apiKey_.refresh(); }

  bool isDone(OnboardingStep step) const;
  Mark mark(OnboardingStep step) const;
  AccessibilityState accessibilityState() const;
  // The offer of the assistant step shows while that step is not done.
  bool showsOffer() const { return !isDone(OnboardingStep::tavo); }
  // The title of the button that leads to the next step; empty on the last step.
  std::string_view nextTitle() const;

  // "Bedienungshilfen erlauben …": asks for trust, then opens the desktop's settings.
  void requestAccessibility();
  // "Textorra neu starten": the setup goes on at the assistant step after the restart.
  void restart();

  // Emitted after every change of the step.
  Signal<> stepChanged;

 private:
  void setStep(OnboardingStep step);
  // Polls trust while the accessibility step is on screen, and only then.
  void updatePolling();
  void poll();

  AppSettings& settings_;
  Permissions& permissions_;
  ApiKeyPresence& apiKey_;
  Scheduler& scheduler_;
  Actions actions_;
  OnboardingStep step_ = OnboardingStep::accessibility;
  bool onScreen_ = false;
  // The browser step has been on screen since the window appeared.
  bool browserVisited_ = false;
  ScheduledWork pollTick_;
};

}  // namespace textorra::app
