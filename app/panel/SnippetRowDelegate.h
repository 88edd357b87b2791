#pragma once

#include <QStyledItemDelegate>

namespace textorra::app {

// Paints one picker row: the title (semibold when selected) over the detail line, the
// assistant's badge and the row's number on the right, the selected row on the brand
// colour. Every row is the same height, the height the picker allows for it.
class SnippetRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace textorra::app
