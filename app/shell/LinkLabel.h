#pragma once

#include <QFocusEvent>
#include <QLabel>

namespace textorra::app {

// A label holding one link at the start of its text: one Tab stop, which shows the focus
// and opens the link with Return. A plain label takes the keyboard first without its link
// (no mark, Return does nothing) and marks the link only at the next Tab; and Shift-Tab
// from a link at the text's start finds that same link again, so it never leaves.
class LinkLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLabel::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
      // From the text's start the label's step to its next link marks the link.
      setSelection(0, 0);
      QLabel::focusNextPrevChild(true);
    }
  }
  // There is no other link to step to.
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

}  // namespace textorra::app
