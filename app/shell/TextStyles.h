#pragma once

// The text styles the windows share, derived from the application font and the palette:
// no pixel sizes, no colours of their own except the brand colour. Every colour here reads
// at 4.5:1 on the palette's window and base colours.

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace textorra::app::textStyles {

// The desktop's small font size in points: its smallest readable font where it names one
// smaller than the application font, else the application font one point smaller. No text
// is smaller.
double smallestPointSize();

// One point smaller than `base`, never below the smallest size.
QFont callout(const QFont& base);
// Two points smaller, never below the smallest size.
QFont caption(const QFont& base);
// Three points larger, for a window's search field and headings.
QFont title3(const QFont& base);

// Secondary text: the palette's placeholder colour, darkened (or lightened) just enough to
// read on the window and base colours.
QColor secondary(const QPalette& palette);
// Tertiary text: halfway between the secondary colour and the background, as far as
// legibility allows.
QColor tertiary(const QPalette& palette);
// `color` moved towards the palette's window text colour just far enough to read at 4.5:1
// on the window and base colours and on surfaces tinted from the window (cards, sidebars,
// group boxes): how signal and brand colours become text.
QColor legible(const QColor& color, const QPalette& palette);
// `color` moved towards the palette's text colour until it reads on `background`.
QColor readableOn(const QColor& color, const QColor& background, const QPalette& palette);

// `color` with `opacity` (0 to 1).
QColor withOpacity(QColor color, double opacity);

// How a widget's text gets a colour of its own, secondary, warning or link alike: through
// its palette's text roles.
void setTextColor(QWidget& widget, const QColor& color);
// Secondary text on `widget`, in the secondary colour of its own palette.
void makeSecondary(QWidget& widget);

}  // namespace textorra::app::textStyles
