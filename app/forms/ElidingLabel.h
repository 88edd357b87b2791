#pragma once

#include <QLabel>

namespace textorra::app {

// A one-line label that never asks for more width than it gets: text that does not fit
// ends in "…" and shows whole in its tooltip. Screen readers read the whole text.
class ElidingLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit ElidingLabel(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  // Whether the text is cut at the current width.
  bool isElided() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace textorra::app
