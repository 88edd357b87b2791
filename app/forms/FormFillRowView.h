#pragma once

// One row of the form-fill window: the tick box, the field's name with its detail or its
// value error, the entry chooser and the badge that says where the proposal came from.
// Shows what it is given; every change goes back through the two callbacks.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/formfill/FormFillRow.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace textorra::app {

class ElidingLabel;
class EntryChoices;

class FormFillRowView final : public QWidget {
  Q_OBJECT

 public:
  // `choices` must outlive the row. `onChoose` gets the chosen entry's id (none for "—"),
  // `onSelect` the tick box's new state.
  FormFillRowView(EntryChoices& choices, std::function<void(std::optional<std::string>)> onChoose,
                  std::function<void(bool)> onSelect, QWidget* parent);

  // `error`: why the row's entry cannot be filled, shown instead of the detail.
  void setRow(const FormFillRow& row, const std::optional<std::string>& error);

  QCheckBox* tick() const { return tick_; }
  QComboBox* chooser() const { return chooser_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* makeBadge();
  void showBadge(const FormFillRow& row);
  void showColours();

  EntryChoices& choices_;
  std::function<void(std::optional<std::string>)> onChoose_;
  std::function<void(bool)> onSelect_;
  QCheckBox* tick_;
  ElidingLabel* name_;
  QLabel* warningSymbol_;
  ElidingLabel* detail_;
  QComboBox* chooser_;
  QWidget* badge_ = nullptr;
  QLabel* badgeSymbol_ = nullptr;
  QLabel* badgeText_ = nullptr;
  bool usableName_ = true;
  bool hasError_ = false;
  bool tavoBadge_ = false;
};

}  // namespace textorra::app
