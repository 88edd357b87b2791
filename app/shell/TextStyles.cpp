#include "app/shell/TextStyles.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>

#include "app/shell/Contrast.h"

namespace textorra {

namespace {

QFont resized(const QFont& base, double points) {
  QFont font = base;
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(std::max(TextStyles::smallestPointSize(), font.pointSizeF() + points));
  }
  return font;
}

int halfway(int from, int to) {
  return (from + to) / 2;
}

}  // namespace

double TextStyles::smallestPointSize() {
  const double general = QGuiApplication::font().pointSizeF();
  const double small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
  if (small > 0 && small < general) {
    return small;
  }
  return general > 0 ? general - 1 : 8;
}

QFont TextStyles::callout(const QFont& base) {
  return resized(base, -1);
}

QFont TextStyles::caption(const QFont& base) {
  return resized(base, -2);
}

QFont TextStyles::title3(const QFont& base) {
  return resized(base, 3);
}

QColor TextStyles::legible(const QColor& color, const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::WindowText);
  // Cards, sidebars and group boxes: the window colour up to a tenth towards the text.
  QColor tinted = text;
  tinted.setAlphaF(0.1F);
  tinted = Contrast::over(tinted, window);
  return Contrast::reaching(Contrast::over(color, window), text,
                            {window, palette.color(QPalette::Base), tinted}, Contrast::kText);
}

QColor TextStyles::secondary(const QPalette& palette) {
  return legible(palette.color(QPalette::PlaceholderText), palette);
}

QColor TextStyles::tertiary(const QPalette& palette) {
  const QColor text = secondary(palette);
  const QColor window = palette.color(QPalette::Window);
  const QColor faint(halfway(text.red(), window.red()), halfway(text.green(), window.green()),
                     halfway(text.blue(), window.blue()));
  return legible(faint, palette);
}

QColor TextStyles::readableOn(const QColor& color, const QColor& background,
                              const QPalette& palette) {
  // A little above the least ratio: painted fills round their colour.
  constexpr double kRounding = 0.1;
  return Contrast::reaching(Contrast::over(color, background), palette.color(QPalette::Text),
                            {background}, Contrast::kText + kRounding);
}

QColor TextStyles::withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

}  // namespace textorra
