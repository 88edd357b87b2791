/*
 * Draws a capsule-shaped button with a symbol and a text, and works out its size from the same
 * constants that place both in paintEvent(), so the two have to change together.
 */
#include "app/panel/FillFormChip.h"

#include <QPainter>
#include <QPainterPath>

#include "app/panel/PanelIcons.h"
#include "app/panel/PanelTexts.h"
#include "app/shell/Brand.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

constexpr int kHorizontal = 8;
constexpr int kVertical = 3;
constexpr int kSymbol = 14;
constexpr int kSymbolGap = 5;

}  // namespace

FillFormChip::FillFormChip(QWidget* parent) : QAbstractButton(parent) {
  QFont chipFont = textStyles::caption(font());
  chipFont.setWeight(QFont::Medium);
  setFont(chipFont);
  setText(QString::fromUtf8(panelTexts::fillFormChip));
  setToolTip(QString::fromUtf8(panelTexts::fillFormTooltip));
  setAccessibleDescription(toolTip());
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

QSize FillFormChip::sizeHint() const {
  const QFontMetrics metrics(font());
  // A text 60 wide in a font 16 high gives 8 + 14 + 5 + 60 + 8 = 95 by 16 + 2 * 3 = 22.
  return {kHorizontal + kSymbol + kSymbolGap + metrics.horizontalAdvance(text()) + kHorizontal,
          std::max(kSymbol, metrics.height()) + 2 * kVertical};
}

void FillFormChip::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor brand = colors::brand(palette());
  const QRectF bounds = rect();
  QPainterPath capsule;
  // A radius of half the height makes both ends half circles.
  capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
  painter.fillPath(capsule, textStyles::withOpacity(brand, isDown() ? 0.24 : 0.12));
  if (hasFocus()) {
    painter.setPen(QPen(brand, 1));
    painter.drawPath(capsule);
  }
  // Centred vertically: at a height of 22 the symbol starts at (22 - 14) / 2 = 4. The text begins
  // at 8 + 14 + 5 = 27.
  const QRect symbol(kHorizontal, (height() - kSymbol) / 2, kSymbol, kSymbol);
  panelIcons::form(brand).paint(&painter, symbol);
  painter.setPen(brand);
  painter.drawText(rect().adjusted(kHorizontal + kSymbol + kSymbolGap, 0, -kHorizontal, 0),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace textorra::app
