/*
 * Builds a titled group box in which the rows have a layout of their own, nested above an optional
 * wrapped caption. Rows added after construction therefore still land above the footer.
 */
#include "app/settings/GroupedSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shell/TextStyles.h"

namespace textorra::app {

GroupedSection::GroupedSection(const QString& header, const QString& footer, QWidget* parent)
    : QGroupBox(header, parent), rows_(new QVBoxLayout) {
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rows_);
  if (!footer.isEmpty()) {
    layout->addWidget(captionLabel(footer, this));
  }
}

void GroupedSection::addLabelledRow(QWidget* label, QWidget* content) {
  auto* row = new QHBoxLayout;
  // The stretch of 1 gives spare width to the label, while the content keeps its preferred width
  // at the edge.
  row->addWidget(label, 1);
  row->addWidget(content, 0, Qt::AlignRight | Qt::AlignVCenter);
  rows_->addLayout(row);
}

QLabel* captionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setFont(textStyles::caption(label->font()));
  // A role rather than a colour, so the text follows a change of the palette.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

}  // namespace textorra::app
