#include "app/shell/TextStyles.h"

#include <algorithm>

namespace textorra {

namespace {

QFont resized(const QFont& base, double points) {
  QFont font = base;
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(std::max(6.0, font.pointSizeF() + points));
  }
  return font;
}

int halfway(int from, int to) {
  return (from + to) / 2;
}

}  // namespace

QFont TextStyles::callout(const QFont& base) {
  return resized(base, -1);
}

QFont TextStyles::caption(const QFont& base) {
  return resized(base, -2);
}

QFont TextStyles::title3(const QFont& base) {
  return resized(base, 3);
}

QColor TextStyles::secondary(const QPalette& palette) {
  return palette.color(QPalette::PlaceholderText);
}

QColor TextStyles::tertiary(const QPalette& palette) {
  const QColor text = secondary(palette);
  const QColor background = palette.color(QPalette::Window);
  return QColor(halfway(text.red(), background.red()), halfway(text.green(), background.green()),
                halfway(text.blue(), background.blue()));
}

QColor TextStyles::withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

}  // namespace textorra
