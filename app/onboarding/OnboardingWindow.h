#pragma once

// The window "Willkommen bei Textorra": a sidebar of the four steps with their marks, the
// step on screen, and a footer with back, next and finish. Its showing and hiding are its
// appearing and disappearing: it starts on the first step (or the stored resume step) and
// every close completes onboarding. The views of other windows it embeds come from the
// factories it is given, each made afresh whenever its step comes on screen.

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <array>
#include <functional>
#include <string_view>

#include "app/context/BrowserAutomation.h"
#include "app/context/BrowserProbe.h"
#include "app/context/Permissions.h"
#include "app/onboarding/OnboardingFlow.h"
#include "app/onboarding/OnboardingSteps.h"
#include "core/seams/Scheduler.h"
#include "core/services/AppSettings.h"

namespace textorra::app {

// What the window works through; each reference must outlive it.
struct OnboardingServices {
  AppSettings& settings;
  Permissions& permissions;
  // Which supported browsers are installed, read whenever the browser step is built.
  BrowserProbe& browsers;
  // Where the assistant's key is looked for.
  ApiKeyPresence& apiKey;
  // Drives the accessibility poll.
  Scheduler& scheduler;
  // Opening the desktop's accessibility settings, and the relaunch.
  OnboardingFlow::Actions actions;
  // Opens the editor window or brings it to the front.
  std::function<void()> showEditor;
  // Whether the desktop shows a tray; where it does not, the window says how to reach the
  // menu.
  std::function<bool()> hasTray;
  // Whether the user's snippets hold a group of this title; the last step names the
  // sample group only while it exists.
  std::function<bool(std::string_view title)> hasGroup;
};

class OnboardingStepRow;

class OnboardingWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 760;
  static constexpr int kHeight = 540;

  OnboardingWindow(OnboardingServices services, OnboardingViews views, QWidget* parent = nullptr);
  ~OnboardingWindow() override;

  const OnboardingFlow& flow() const { return flow_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Return and Enter that no control took press the footer's prominent button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* makeSidebar();
  QWidget* makeFooter();
  // Builds the content of the step on screen anew.
  void showStep();
  // Tab reaches the footer after the step's controls.
  void placeFooterLastInTabOrder();
  // Brings marks, footer and content up to date with what they show.
  void refresh();

  OnboardingServices services_;
  OnboardingViews views_;
  OnboardingFlow flow_;
  std::array<OnboardingStepRow*, 4> rows_{};
  QWidget* noTrayRow_ = nullptr;
  QLabel* noTrayHint_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  OnboardingStepContent content_;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* done_ = nullptr;
};

}  // namespace textorra::app
