#pragma once

// The entry chooser of a form-fill row. Its accessible name is its own ("Name:
// Firmenadresse"), with the entry it shows as its value: Qt's combo box reads the shown
// entry as its name on Linux and drops the accessible name, so forty choosers of a form
// would read only as their entries. An entry's title longer than the chooser ends in "…"
// rather than being cut off.

#include <QComboBox>

namespace textorra::app {

class EntryChooser final : public QComboBox {
  Q_OBJECT

 public:
  explicit EntryChooser(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace textorra::app
