/*
 * Draws a picker row from the model's roles, using cached fonts, colours and text measurements.
 * paint fetches the Look for the row's selection state from lookOf, then places the number and the
 * badge from the right edge inwards and gives the remaining width to the two text lines. The
 * elided texts and badge widths depend on the fonts in the Look, so lookOf empties those caches
 * whenever it drops the looks. It must therefore run before elided and badgeWidth, as it does in
 * paint.
 */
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

// Margin at both ends of the row; kSpacing separates the number, the badge and the texts.
constexpr int kInset = 14;
constexpr int kSpacing = 10;
constexpr int kBadgeSymbol = 12;
// Shortened texts kept at most: a list shows a few dozen rows, and typing replaces them.
constexpr std::size_t kMostTexts = 256;

QFont mediumWeight(QFont font) {
  font.setWeight(QFont::Medium);
  return font;
}

QFont titleFont(QFont font, bool selected) {
  font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
  return font;
}

}  // namespace

// Builds a look on first use and returns a reference into looks_, which holds until a call with
// another font, palette or colour group resets it. Slot 0 is the unselected row, slot 1 the
// selected one.
const SnippetRowDelegate::Look& SnippetRowDelegate::lookOf(const QStyleOptionViewItem& option,
                                                           bool selected) const {
  const QPalette& palette = option.palette;
  // The colour group is compared as well as the palette's key, since palette.color() reads from
  // the current group.
  const std::tuple<QFont, qint64, QPalette::ColorGroup> madeFor(option.font, palette.cacheKey(),
                                                                palette.currentColorGroup());
  if (lookFor_ != madeFor) {
    lookFor_ = madeFor;
    looks_ = {};
    elided_.clear();
    badgeWidths_.clear();
  }
  std::optional<Look>& look = looks_[selected ? 1 : 0];
  if (look) {
    return *look;
  }
  const QColor brand = colors::brand(palette);
  const QColor selection = textStyles::withOpacity(brand, 0.18);
  // Every text reads on the row's own background, the selected one included; the list
  // shows the panel's window colour through.
  const QColor base = palette.color(QPalette::Window);
  // The selection colour is translucent, so it is blended over the window colour first: the
  // readableOn calls need the colour that is really seen behind the text.
  const QColor background = selected ? contrast::over(selection, base) : base;
  const QFont title = titleFont(option.font, selected);
  const QFont detail = textStyles::caption(option.font);
  const QFont shortcut = textStyles::caption(option.font);
  const QFont badge = mediumWeight(textStyles::caption(option.font));
  const QColor badgeFill = textStyles::withOpacity(brand, 0.14);
  // The values are positional and must follow the member order of Look. The number's column is
  // measured once on a sample text, so it is equally wide on each row that has a number. The
  // badge's text is matched to the badge fill blended over the row's background.
  look = Look{
      selected,
      selection,
      background,
      title,
      QFontMetrics(title),
      palette.color(QPalette::Text),
      detail,
      QFontMetrics(detail),
      textStyles::readableOn(textStyles::secondary(palette), background, palette),
      shortcut,
      textStyles::readableOn(textStyles::tertiary(palette), background, palette),
      QFontMetrics(shortcut).horizontalAdvance(QStringLiteral("Strg+9")),
      badge,
      QFontMetrics(badge),
      badgeFill,
      textStyles::readableOn(brand, contrast::over(badgeFill, background), palette),
      panelIcons::sparkles(brand),
  };
  return *look;
}

// The key includes the selection state because the selected title is heavier and so is cut earlier
// at the same width. The returned reference lasts until the cache is next emptied, so it should be
// used before another call, as paint does.
const QString& SnippetRowDelegate::elided(const Look& look, Text kind, const QString& text,
                                          int width) const {
  auto key = std::make_tuple(look.selected, kind, width, text);
  if (const auto found = elided_.find(key); found != elided_.end()) {
    return found->second;
  }
  // Emptied before the insertion, so the entry about to be returned survives.
  if (elided_.size() >= kMostTexts) {
    elided_.clear();
  }
  const QFontMetrics& metrics = kind == Text::title ? look.titleMetrics : look.detailMetrics;
  return elided_.emplace(std::move(key), metrics.elidedText(text, Qt::ElideRight, width))
      .first->second;
}

// Keyed by the text alone, because both looks use the same badge font.
int SnippetRowDelegate::badgeWidth(const Look& look, const QString& text) const {
  if (const auto found = badgeWidths_.find(text); found != badgeWidths_.end()) {
    return found->second;
  }
  if (badgeWidths_.size() >= kMostTexts) {
    badgeWidths_.clear();
  }
  return badgeWidths_.emplace(text, look.badgeMetrics.horizontalAdvance(text)).first->second;
}

void SnippetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect rect = option.rect;
  // The selection comes from the model's role, not from option.state.
  const bool selected = index.data(PanelRows::SelectedRole).toBool();
  const Look& look = lookOf(option, selected);
  if (selected) {
    painter->fillRect(rect, look.selection);
  }
  const int centreY = rect.center().y();
  // The right edge still free, moved left by each part drawn. In a row 400 wide starting at 0 it
  // is 385; a number 50 wide moves it to 325, and a badge 92 wide starts at 233 and leaves 223.
  // The texts then run from 14 with a width of 209.
  int right = rect.right() - kInset;

  const QVariant shortcut = index.data(PanelRows::ShortcutRole);
  if (shortcut.isValid()) {
    painter->setFont(look.shortcutFont);
    painter->setPen(look.shortcutColor);
    painter->drawText(
        QRect(right - look.shortcutWidth, rect.top(), look.shortcutWidth, rect.height()),
        Qt::AlignVCenter | Qt::AlignRight, shortcut.toString());
    right -= look.shortcutWidth + kSpacing;
  }
  const QVariant badge = index.data(PanelRows::BadgeRole);
  if (badge.isValid()) {
    // The capsule ends at `right`.
    const QString text = badge.toString();
    const int textWidth = badgeWidth(look, text);
    // Padding, symbol, gap, text, padding: a text 60 wide gives 8 + 12 + 4 + 60 + 8 = 92.
    const int width = 8 + kBadgeSymbol + 4 + textWidth + 8;
    const int height = look.badgeMetrics.height() + 6;
    const QRectF capsule(right - width, centreY - height / 2.0, width, height);
    QPainterPath path;
    path.addRoundedRect(capsule, height / 2.0, height / 2.0);
    painter->fillPath(path, look.badgeFill);
    const QRectF symbol(capsule.left() + 8, centreY - kBadgeSymbol / 2.0, kBadgeSymbol,
                        kBadgeSymbol);
    look.badgeSymbol.paint(painter, symbol.toRect());
    painter->setFont(look.badgeFont);
    painter->setPen(look.badgeText);
    painter->drawText(QRectF(symbol.right() + 4, capsule.top(), textWidth + 1, height),
                      Qt::AlignVCenter | Qt::AlignLeft, text);
    right = static_cast<int>(capsule.left()) - kSpacing;
  }

  const int titleHeight = look.titleMetrics.height();
  const int detailHeight = look.detailMetrics.height();
  const int textHeight = titleHeight + 2 + detailHeight;
  const int left = rect.left() + kInset;
  // In a very narrow row the number and badge can use up all the room; the width then stops at 0
  // instead of going negative.
  const int width = std::max(0, right - left);
  // Centres both lines as one block: with 44 of height and lines of 18 and 14, the block is 34
  // high, the title starts at 5 and the detail at 25.
  int top = rect.top() + (rect.height() - textHeight) / 2;
  painter->setFont(look.titleFont);
  painter->setPen(look.titleColor);
  painter->drawText(QRect(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    elided(look, Text::title, index.data().toString(), width));
  top += titleHeight + 2;
  painter->setFont(look.detailFont);
  painter->setPen(look.detailColor);
  painter->drawText(
      QRect(left, top, width, detailHeight), Qt::AlignLeft | Qt::AlignVCenter,
      elided(look, Text::detail, index.data(PanelRows::DetailRole).toString(), width));
  painter->restore();
}

QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& /*index*/) const {
  // Independent of font and content, so a larger font does not make the row grow.
  return {option.rect.width(), kPanelRowHeight};
}

}  // namespace textorra::app
