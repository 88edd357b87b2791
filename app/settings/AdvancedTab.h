#pragma once

// The advanced tab of the settings window: how far the picker trusts the assistant, the
// assistant's model, and copying the last contexts for an error report. Edits the live
// settings; there is nothing to apply.

#include <QWidget>
#include <array>
#include <functional>

#include "app/settings/ThresholdSlider.h"
#include "app/shell/SignalBridge.h"
#include "core/services/AppSettings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace textorra::app {

class GroupedSection;

struct AdvancedTabInputs {
  // Must outlive the tab.
  AppSettings& settings;
  // Whether a picker opening has stored a context, and copying it as JSON.
  Observed<bool> hasLastContext;
  std::function<void()> copyLastContext;
  // Whether a form reading has stored a form context, and copying it as JSON.
  Observed<bool> hasLastFormContext;
  std::function<void()> copyLastFormContext;
};

class AdvancedTab : public QWidget {
  Q_OBJECT

 public:
  explicit AdvancedTab(AdvancedTabInputs inputs, QWidget* parent = nullptr);

 private:
  struct ThresholdRow {
    thresholdSlider::Field field;
    QSlider* slider;
    QLabel* percent;
  };

  QWidget* makeThresholdSection();
  QWidget* makeModelSection();
  QWidget* makeDiagnosticsSection();
  void addThresholdRow(GroupedSection* section, std::size_t index, const QString& title,
                       thresholdSlider::Field field);
  QPushButton* makeCopyButton(GroupedSection* section, const QString& title,
                              const Observed<bool>& available, const std::function<void()>& copy);
  void showThresholds();
  void showModel();

  AdvancedTabInputs inputs_;
  std::array<ThresholdRow, 3> thresholdRows_{};
  QLineEdit* model_ = nullptr;
};

}  // namespace textorra::app
