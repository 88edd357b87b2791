#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPalette>
#include <QStyledItemDelegate>
#include <array>
#include <map>
#include <optional>
#include <tuple>

namespace textorra::app {

// Paints one picker row: the title (semibold when selected) over the detail line, the
// assistant's badge and the row's number on the right, the selected row on the brand
// colour. Every row is the same height, the height the picker allows for it.
//
// What every row draws the same (fonts, their metrics, colours, the badge's symbol) is
// worked out once per font and palette, and the shortened texts once per width: the rows
// are painted while a Return pressed the moment the picker shows waits.
class SnippetRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The fonts and colours of a selected or an unselected row.
  struct Look {
    bool selected = false;
    QColor selection;   // the selected row's fill
    QColor background;  // what the row's texts read on
    QFont titleFont;
    QFontMetrics titleMetrics;
    QColor titleColor;
    QFont detailFont;
    QFontMetrics detailMetrics;
    QColor detailColor;
    QFont shortcutFont;
    QColor shortcutColor;
    int shortcutWidth = 0;
    QFont badgeFont;
    QFontMetrics badgeMetrics;
    QColor badgeFill;
    QColor badgeText;
    QIcon badgeSymbol;
  };
  enum class Text { title, detail, badge };

  const Look& lookOf(const QStyleOptionViewItem& option, bool selected) const;
  // `text` cut to `width` with an ellipsis, as the look's font for `kind` measures it.
  const QString& elided(const Look& look, Text kind, const QString& text, int width) const;
  int badgeWidth(const Look& look, const QString& text) const;

  // The font, palette and colour group the looks were made for; they go when one changes.
  mutable std::optional<std::tuple<QFont, qint64, QPalette::ColorGroup>> lookFor_;
  mutable std::array<std::optional<Look>, 2> looks_;
  mutable std::map<std::tuple<bool, Text, int, QString>, QString> elided_;
  mutable std::map<QString, int> badgeWidths_;
};

}  // namespace textorra::app
