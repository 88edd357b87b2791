#pragma once

// The assistant tab (also the assistant step of the onboarding): consent with its text,
// the API key, and the switch for the suggestions. A stored key is never loaded into the
// field: the field shows a mask while one is stored and is emptied after a save.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "app/settings/TavoSettingsModel.h"

namespace textorra::app {

class TavoSettingsView final : public QWidget {
  Q_OBJECT

 public:
  // Where the view is shown. The settings tab scrolls the consent text in a box of its own
  // and answers Return with "Ich willige ein"; the onboarding step scrolls as a whole
  // (one scroll area only) and keeps Return for its footer.
  enum class Placement { settingsTab, onboardingStep };

  // `model` must outlive the view.
  explicit TavoSettingsView(TavoSettingsModel& model, QWidget* parent = nullptr,
                            Placement placement = Placement::settingsTab);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void save();
  void refresh();

  TavoSettingsModel& model_;
  QLabel* consentText_;
  QWidget* consentGivenRow_;
  QLabel* consentGiven_;
  QLabel* noConsent_;
  QPushButton* consentButton_;
  QPushButton* withdrawButton_;
  QGroupBox* keySection_;
  QLineEdit* keyField_;
  QPushButton* saveButton_;
  QPushButton* removeButton_;
  QLabel* status_;
  QLabel* keyLink_;
  QCheckBox* suggestions_;
  QLabel* toggleHint_;
};

}  // namespace textorra::app
