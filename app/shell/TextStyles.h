#pragma once

// The text styles the windows share, derived from the application font and the palette:
// no pixel sizes, no colours of their own except the brand colour.

#include <QColor>
#include <QFont>
#include <QPalette>

namespace textorra::TextStyles {

// One point smaller than `base`.
QFont callout(const QFont& base);
// Two points smaller.
QFont caption(const QFont& base);
// Three points larger, for a window's search field and headings.
QFont title3(const QFont& base);

// Secondary text: the palette's placeholder colour.
QColor secondary(const QPalette& palette);
// Tertiary text: halfway between the secondary colour and the background.
QColor tertiary(const QPalette& palette);

// `color` with `opacity` (0 to 1).
QColor withOpacity(QColor color, double opacity);

}  // namespace textorra::TextStyles
