#pragma once

#include <QAbstractButton>

namespace textorra::app {

// The picker's form-fill chip: a symbol and a short text in the brand colour on a faint
// brand-coloured capsule.
class FillFormChip final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit FillFormChip(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace textorra::app
