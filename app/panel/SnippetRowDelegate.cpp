#include "app/panel/SnippetRowDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include "app/panel/PanelHeight.h"
#include "app/panel/PanelIcons.h"
#include "app/panel/PanelRows.h"
#include "app/shell/Brand.h"
#include "app/shell/Contrast.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

constexpr int kInset = 14;
constexpr int kSpacing = 10;
constexpr int kBadgeSymbol = 12;

QFont mediumWeight(QFont font) {
  font.setWeight(QFont::Medium);
  return font;
}

// Paints the badge capsule ending at `right`; returns its left edge.
int paintBadge(QPainter& painter, const QString& text, int right, int centreY,
               const QPalette& palette, const QColor& rowBackground, const QFont& base) {
  const QFont font = mediumWeight(textStyles::caption(base));
  const QFontMetrics metrics(font);
  const int textWidth = metrics.horizontalAdvance(text);
  const int width = 8 + kBadgeSymbol + 4 + textWidth + 8;
  const int height = metrics.height() + 6;
  const QRectF capsule(right - width, centreY - height / 2.0, width, height);
  const QColor brand = colors::brand(palette);
  QPainterPath path;
  path.addRoundedRect(capsule, height / 2.0, height / 2.0);
  const QColor fill = textStyles::withOpacity(brand, 0.14);
  painter.fillPath(path, fill);
  const QRectF symbol(capsule.left() + 8, centreY - kBadgeSymbol / 2.0, kBadgeSymbol, kBadgeSymbol);
  panelIcons::sparkles(brand).paint(&painter, symbol.toRect());
  painter.setFont(font);
  painter.setPen(textStyles::readableOn(brand, contrast::over(fill, rowBackground), palette));
  painter.drawText(QRectF(symbol.right() + 4, capsule.top(), textWidth + 1, height),
                   Qt::AlignVCenter | Qt::AlignLeft, text);
  return static_cast<int>(capsule.left());
}

}  // namespace

void SnippetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QPalette& palette = option.palette;
  const QRect rect = option.rect;
  const bool selected = index.data(PanelRows::SelectedRole).toBool();
  const QColor selection = textStyles::withOpacity(colors::brand(palette), 0.18);
  if (selected) {
    painter->fillRect(rect, selection);
  }
  // Every text reads on the row's own background, the selected one included; the list
  // shows the panel's window colour through.
  const QColor base = palette.color(QPalette::Window);
  const QColor background = selected ? contrast::over(selection, base) : base;
  const int centreY = rect.center().y();
  int right = rect.right() - kInset;

  const QVariant shortcut = index.data(PanelRows::ShortcutRole);
  if (shortcut.isValid()) {
    QFont font = textStyles::caption(option.font);
    const QFontMetrics metrics(font);
    const QString text = shortcut.toString();
    const int width = metrics.horizontalAdvance(QStringLiteral("Strg+9"));
    painter->setFont(font);
    painter->setPen(textStyles::readableOn(textStyles::tertiary(palette), background, palette));
    painter->drawText(QRect(right - width, rect.top(), width, rect.height()),
                      Qt::AlignVCenter | Qt::AlignRight, text);
    right -= width + kSpacing;
  }
  const QVariant badge = index.data(PanelRows::BadgeRole);
  if (badge.isValid()) {
    right =
        paintBadge(*painter, badge.toString(), right, centreY, palette, background, option.font) -
        kSpacing;
  }

  QFont titleFont = option.font;
  titleFont.setWeight(selected ? QFont::DemiBold : QFont::Normal);
  const QFont detailFont = textStyles::caption(option.font);
  const QFontMetrics titleMetrics(titleFont);
  const QFontMetrics detailMetrics(detailFont);
  const int textHeight = titleMetrics.height() + 2 + detailMetrics.height();
  const int left = rect.left() + kInset;
  const int width = std::max(0, right - left);
  int top = rect.top() + (rect.height() - textHeight) / 2;
  painter->setFont(titleFont);
  painter->setPen(palette.color(QPalette::Text));
  painter->drawText(QRect(left, top, width, titleMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, width));
  top += titleMetrics.height() + 2;
  painter->setFont(detailFont);
  painter->setPen(textStyles::readableOn(textStyles::secondary(palette), background, palette));
  painter->drawText(QRect(left, top, width, detailMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    detailMetrics.elidedText(index.data(PanelRows::DetailRole).toString(),
                                             Qt::ElideRight, width));
  painter->restore();
}

QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& /*index*/) const {
  return {option.rect.width(), kPanelRowHeight};
}

}  // namespace textorra::app
