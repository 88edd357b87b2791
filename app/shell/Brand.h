#pragma once

// The application's own colour and its mark.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QRectF>

class QPainter;

namespace textorra {

namespace Color {

// The brand colour for a palette: the dark variant when the palette's window colour is
// dark, the light variant otherwise.
QColor brand(const QPalette& palette);
inline const QColor brandLight{122, 63, 242};
inline const QColor brandDark{169, 139, 255};

}  // namespace Color

namespace BrandMark {

// What screen readers call the mark.
inline constexpr const char* accessibleName = "Textorra";
// The mark's size in the tray and in the onboarding window, in device-independent pixels.
inline constexpr int menuBarSize = 18;

// Paints the mark into `rect`: three rows of rounded squares (3, 3, 2), top row first.
void draw(QPainter& painter, const QRectF& rect, const QColor& color);
// The mark at one size, on a transparent background.
QImage image(int size, const QColor& color);
// The tray icon in the sizes trays ask for, in the brand colour of `palette`.
QIcon menuBarImage(const QPalette& palette);

}  // namespace BrandMark

}  // namespace textorra
