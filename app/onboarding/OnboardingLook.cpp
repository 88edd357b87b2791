/*
 * Derives the onboarding window's colours and fonts from a given palette or font and paints its
 * symbols. The small helpers at the top do the mixing and resizing, and the public functions
 * choose the amounts. The painted symbols hand paintedIcon a lambda that captures the colour by
 * value, so it holds no reference to the caller's colour. Their shapes are centred on x = 8.
 */
#include "app/onboarding/OnboardingLook.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "app/shell/Brand.h"
#include "app/shell/Ornaments.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

QPen stroke(const QColor& color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Judged from the window colour itself, so it follows whatever palette is passed in.
bool isDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() < 0.5;
}

// Moves each channel from `base` towards `over`: an amount of 0 gives `base`, 1 gives `over`.
// Alpha is not mixed, so the result is opaque.
QColor blend(const QColor& base, const QColor& over, double amount) {
  auto mix = [amount](double from, double to) { return from + (to - from) * amount; };
  return QColor::fromRgbF(static_cast<float>(mix(base.redF(), over.redF())),
                          static_cast<float>(mix(base.greenF(), over.greenF())),
                          static_cast<float>(mix(base.blueF(), over.blueF())));
}

QFont resized(const QFont& base, double points, QFont::Weight weight) {
  QFont font = base;
  // A font sized in pixels reports a point size of -1. Adding to that would shrink it to the floor
  // of 6, so such a font keeps its size and changes only its weight.
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(std::max(6.0, font.pointSizeF() + points));
  }
  font.setWeight(weight);
  return font;
}

}  // namespace

QColor onboardingLook::success(const QPalette& palette) {
  return textStyles::legible(isDark(palette) ? QColor(94, 201, 112) : QColor(30, 138, 58), palette);
}

QColor onboardingLook::sidebarBackground(const QPalette& palette) {
  // White with black text becomes 0.95 per channel, slightly darker; a dark window with light text
  // becomes slightly lighter.
  return blend(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.05);
}

QFont onboardingLook::title2(const QFont& base) {
  return resized(base, 4, QFont::DemiBold);
}

QFont onboardingLook::headline(const QFont& base) {
  return resized(base, 0, QFont::Bold);
}

void onboardingLook::makeProminent(QPushButton& button) {
  button.setPalette(colors::prominent(button.palette()));
  // This also makes the button answer Return in a dialog. A caller that wants only the look must
  // take it back.
  button.setDefault(true);
}

void onboardingLook::makeSecondary(QLabel& label, const QFont& font) {
  label.setFont(font);
  textStyles::makeSecondary(label);
}

QIcon onboardingLook::checkmarkCircle(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setPen(stroke(Qt::white, 1.8));
    QPainterPath tick;
    tick.moveTo(4.6, 8.2);
    tick.lineTo(7, 10.6);
    tick.lineTo(11.4, 5.6);
    // A path is filled as if it were closed, so with the disc's brush still set the tick would
    // also fill its inside.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
  });
}

QIcon onboardingLook::currentCircle(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    // Half the pen lies outside the shape: 1.7 - 0.7 = 1, so the ring's outer edge matches the
    // disc of checkmarkCircle and a row's symbol keeps its size when its mark changes.
    painter.setPen(stroke(color, 1.4));
    painter.drawEllipse(QRectF(1.7, 1.7, 12.6, 12.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(4.6, 4.6, 6.8, 6.8));
  });
}

QIcon onboardingLook::openCircle(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    painter.setPen(stroke(color, 1.4));
    painter.drawEllipse(QRectF(1.7, 1.7, 12.6, 12.6));
  });
}

QIcon onboardingLook::gift(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    painter.setPen(stroke(color, 1.3));
    painter.drawRoundedRect(QRectF(2.5, 7, 11, 7.5), 1, 1);
    painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 2.5), 0.8, 0.8);
    painter.drawLine(QPointF(8, 4.5), QPointF(8, 14.5));
    QPainterPath bow;
    bow.moveTo(8, 4.5);
    // The two loops start at the knot and mirror each other about x = 8: 4.5 and 11.5 both lie 3.5
    // away.
    bow.cubicTo(6.5, 1, 3, 1.5, 4.5, 4.5);
    bow.moveTo(8, 4.5);
    bow.cubicTo(9.5, 1, 13, 1.5, 11.5, 4.5);
    painter.drawPath(bow);
  });
}

QIcon onboardingLook::information(const QColor& color) {
  // The theme's icon wins where there is one, and `color` then has no effect. The fallback is an
  // argument, so it is built either way.
  return QIcon::fromTheme(QStringLiteral("dialog-information"),
                          paintedIcon([color](QPainter& painter) {
                            painter.setPen(stroke(color, 1.4));
                            painter.drawEllipse(QRectF(1.7, 1.7, 12.6, 12.6));
                            painter.drawLine(QPointF(8, 7.2), QPointF(8, 11.5));
                            painter.setPen(Qt::NoPen);
                            painter.setBrush(color);
                            painter.drawEllipse(QPointF(8, 4.9), 0.9, 0.9);
                          }));
}

}  // namespace textorra::app
