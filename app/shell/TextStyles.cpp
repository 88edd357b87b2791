/*
 * Derives fonts by shifting a base's point size above a common floor, and colours by moving
 * palette colours towards the text colour until they contrast enough. The secondary and tertiary
 * colours both end in legible(), the tertiary one starting from the secondary, and setTextColor()
 * writes a finished colour into a widget's palette.
 */
#include "app/shell/TextStyles.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>

#include "app/shell/Contrast.h"

namespace textorra::app {

namespace {

// A base sized in pixels reports -1 points and comes back unchanged. With a floor of 9, a 10-point
// base shifted by -2 gives 9; a base already below the floor is raised to it.
QFont resized(const QFont& base, double points) {
  QFont font = base;
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(std::max(textStyles::smallestPointSize(), font.pointSizeF() + points));
  }
  return font;
}

int halfway(int from, int to) {
  return (from + to) / 2;
}

}  // namespace

double textStyles::smallestPointSize() {
  const double general = QGuiApplication::font().pointSizeF();
  const double small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
  if (small > 0 && small < general) {
    return small;
  }
  // Reached with 11 and 11 points, for example, which gives 10. An application font sized in
  // pixels reports -1 and ends at 8.
  return general > 0 ? general - 1 : 8;
}

QFont textStyles::callout(const QFont& base) {
  return resized(base, -1);
}

QFont textStyles::caption(const QFont& base) {
  return resized(base, -2);
}

QFont textStyles::title3(const QFont& base) {
  return resized(base, 3);
}

QColor textStyles::legible(const QColor& color, const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::WindowText);
  // Cards, sidebars and group boxes: the window colour up to a tenth towards the text.
  QColor tinted = text;
  tinted.setAlphaF(0.1F);
  tinted = contrast::over(tinted, window);
  // A translucent colour is laid over the window first, so that it is judged as it appears there.
  return contrast::reaching(contrast::over(color, window), text,
                            {window, palette.color(QPalette::Base), tinted}, contrast::kText);
}

QColor textStyles::secondary(const QPalette& palette) {
  return legible(palette.color(QPalette::PlaceholderText), palette);
}

void textStyles::setTextColor(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  // Labels, input fields and buttons take their text colour from different roles.
  const auto roles = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
  // Setting an unchanged palette would still send the widget a palette change.
  if (std::all_of(roles.begin(), roles.end(),
                  [&](QPalette::ColorRole role) { return palette.color(role) == color; })) {
    return;
  }
  for (const QPalette::ColorRole role : roles) {
    palette.setColor(role, color);
  }
  widget.setPalette(palette);
}

void textStyles::makeSecondary(QWidget& widget) {
  setTextColor(widget, secondary(widget.palette()));
}

QColor textStyles::tertiary(const QPalette& palette) {
  const QColor text = secondary(palette);
  const QColor window = palette.color(QPalette::Window);
  // Mixed per channel: red 100 on a window red of 240 gives 170. legible() may then move the
  // result back towards the text.
  const QColor faint(halfway(text.red(), window.red()), halfway(text.green(), window.green()),
                     halfway(text.blue(), window.blue()));
  return legible(faint, palette);
}

// Measured against `background` alone, not the window's other surfaces.
QColor textStyles::readableOn(const QColor& color, const QColor& background,
                              const QPalette& palette) {
  // A little above the least ratio: painted fills round their colour.
  constexpr double kRounding = 0.1;
  return contrast::reaching(contrast::over(color, background), palette.color(QPalette::Text),
                            {background}, contrast::kText + kRounding);
}

// Replaces the colour's own alpha instead of multiplying it.
QColor textStyles::withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

}  // namespace textorra::app
