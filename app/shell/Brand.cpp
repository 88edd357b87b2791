/*
 * Derives the application's accent colours from a palette and paints its mark as vector shapes. A
 * window colour with lightness below 128 counts as dark, and that test picks the variant for
 * fills, tints, warnings and the tray icon. The icon builders render the mark afresh at each size
 * through one drawing routine, so small sizes are not scaled down from large ones.
 */
#include "app/shell/Brand.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/shell/TextStyles.h"

namespace textorra::app {

QColor colors::brand(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128 ? brandDark : brandLight;
}

// With the two variants, brandDark has lightness 197 and gets near-black text, while brandLight
// has 152 and gets white.
QColor colors::onBrand(const QPalette& palette) {
  // The dark palette's brand colour is light: dark text reads on it, white does not.
  return brand(palette).lightness() > 160 ? QColor(20, 20, 20) : QColor(Qt::white);
}

QPalette colors::prominent(QPalette palette) {
  const QColor fill = brand(palette);
  const QColor text = onBrand(palette);
  // Disabled is left out, so disabled buttons keep the palette's own colours.
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Button, fill);
    palette.setColor(group, QPalette::ButtonText, text);
  }
  return palette;
}

QPalette colors::tinted(QPalette palette) {
  const QColor tint = brand(palette);
  const QColor text = onBrand(palette);
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, tint);
    palette.setColor(group, QPalette::HighlightedText, text);
  }
  return palette;
}

QColor colors::warning(const QPalette& palette) {
  return textStyles::legible(
      palette.color(QPalette::Window).lightness() < 128 ? warningDark : warningLight, palette);
}

void brandMark::draw(QPainter& painter, const QRectF& rect, const QColor& color) {
  // Three squares and two gaps of 0.14 side span 2 * 1.14 + 1 = 3.28 sides, so the mark fills the
  // shorter edge. In an 18-pixel square a side is about 5.5. A non-square rect leaves its spare
  // room at the right or bottom.
  const double side = std::min(rect.width(), rect.height()) / 3.28;
  const double step = 1.14 * side;
  const double radius = 0.35 * side;
  constexpr int squaresPerRow[] = {3, 3, 2};
  QPainterPath path;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < squaresPerRow[row]; ++column) {
      path.addRoundedRect(QRectF(rect.x() + column * step, rect.y() + row * step, side, side),
                          radius, radius);
    }
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, color);
  painter.restore();
}

QImage brandMark::image(int size, const QColor& color) {
  QImage result(size, size, QImage::Format_ARGB32_Premultiplied);
  result.fill(Qt::transparent);
  QPainter painter(&result);
  draw(painter, QRectF(0, 0, size, size), color);
  return result;
}

QIcon brandMark::menuBarImage(const QPalette& palette) {
  QIcon icon;
  for (const int size : {16, menuBarSize, 22, 24, 32, 48, 64}) {
    icon.addPixmap(QPixmap::fromImage(image(size, colors::brand(palette))));
  }
  return icon;
}

QIcon brandMark::windowIcon() {
  QIcon icon;
  for (const int size : windowIconSizes) {
    icon.addPixmap(QPixmap::fromImage(image(size, colors::brandLight)));
  }
  return icon;
}

}  // namespace textorra::app
