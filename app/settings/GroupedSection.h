#pragma once

// One section of a settings tab: a header, its rows, and an optional footer in the
// caption font and the secondary colour.

#include <QGroupBox>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace textorra::app {

class GroupedSection : public QGroupBox {
  Q_OBJECT

 public:
  // No footer when `footer` is empty.
  GroupedSection(const QString& header, const QString& footer, QWidget* parent);

  // Rows go here, top to bottom; the footer stays below them.
  QVBoxLayout* rows() const { return rows_; }
  // A row with `label` at the leading side and `content` at the trailing side.
  void addLabelledRow(QWidget* label, QWidget* content);

 private:
  QVBoxLayout* rows_;
};

// A footer or hint text: wrapped, caption font, secondary colour.
QLabel* captionLabel(const QString& text, QWidget* parent);

}  // namespace textorra::app
