#pragma once

// The application's own colour and its mark.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QRectF>

class QPainter;

namespace textorra::app {

namespace colors {

// The brand colour for a palette: the dark variant when the palette's window colour is
// dark, the light variant otherwise.
QColor brand(const QPalette& palette);
inline const QColor brandLight{122, 63, 242};
inline const QColor brandDark{169, 139, 255};

// Text that reads on the brand colour of `palette`: dark on the light variant, white on
// the dark one.
QColor onBrand(const QPalette& palette);
// `palette` for a prominent button: filled with the brand colour while enabled; disabled,
// it keeps the palette's own colours so that it looks disabled.
QPalette prominent(QPalette palette);
// `palette` with the brand colour as its tint (selections, ticked boxes).
QPalette tinted(QPalette palette);

// The colour of warnings, readable at 4.5:1 on the window colour: a deep orange on light
// windows, a bright one on dark windows.
QColor warning(const QPalette& palette);
inline const QColor warningLight{184, 84, 0};
inline const QColor warningDark{255, 159, 10};

}  // namespace colors

namespace brandMark {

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
// The icon of every window (taskbar, window switcher, title bar) in the sizes desktops ask
// for: the mark in the light brand colour, as the installed application icon shows it.
QIcon windowIcon();
inline constexpr int windowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace brandMark

}  // namespace textorra::app
