/*
 * Supplies the colours, painted icons, label styles and section layout that settings pages share.
 * Colours start from one of two fixed tones, chosen by how dark the window is, and are then
 * adjusted for legibility against the given palette. The icons are drawn in code from a colour
 * passed in, so a caller that wants them to match a new palette has to ask for them again.
 */
#include "app/settings/SettingsLook.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <numbers>

#include "app/shell/Contrast.h"
#include "app/shell/Ornaments.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

// Lightness runs from 0 to 255, so 128 is the middle: a window grey of 32 counts as dark, one of
// 240 as light.
bool isDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128;
}

void styleSecondary(QLabel& label, const QFont& font) {
  label.setFont(font);
  textStyles::makeSecondary(label);
  label.setWordWrap(true);
  label.setTextFormat(Qt::PlainText);
  label.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

}  // namespace

QColor settingsLook::warning(const QPalette& palette) {
  return textStyles::legible(isDark(palette) ? QColor(255, 166, 77) : QColor(184, 92, 0), palette);
}

QColor settingsLook::success(const QPalette& palette) {
  return textStyles::legible(isDark(palette) ? QColor(96, 214, 122) : QColor(30, 135, 60), palette);
}

QColor settingsLook::destructive(const QPalette& palette) {
  // Shown on buttons: it reads on the button colour too, which styles paint up to two fifths
  // lighter.
  const QColor red = isDark(palette) ? QColor(255, 120, 110) : QColor(192, 28, 40);
  // The text colour is tested against two backgrounds, the plain button colour and one 40 percent
  // brighter, so that it holds on a button painted with a gradient or highlight.
  return contrast::reaching(
      textStyles::legible(red, palette), palette.color(QPalette::ButtonText),
      {palette.color(QPalette::Button), palette.color(QPalette::Button).lighter(140)},
      contrast::kText);
}

void settingsLook::makeDestructive(QWidget& button) {
  QPalette palette = button.palette();
  // The active and inactive groups are set and the disabled one is left alone, so a disabled
  // button keeps its usual greyed text.
  palette.setColor(QPalette::Active, QPalette::ButtonText, destructive(palette));
  palette.setColor(QPalette::Inactive, QPalette::ButtonText, destructive(palette));
  button.setPalette(palette);
}

QIcon settingsLook::checkmark(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The disc spans 1 to 15 in both directions and is centred on (8, 8). The tick is stroked
    // afterwards, since it would vanish under the disc if drawn first.
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(4.6, 8.3);
    tick.lineTo(7.0, 10.6);
    tick.lineTo(11.4, 5.6);
    painter.drawPath(tick);
  });
}

QIcon settingsLook::gear(const QColor& color) {
  // The desktop theme's icon wins where there is one, and then the colour has no effect; the
  // painted gear is the fallback.
  return QIcon::fromTheme(
      QStringLiteral("preferences-system"), paintedIcon([color](QPainter& painter) {
        painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
        for (int tooth = 0; tooth < 8; ++tooth) {
          // Eight teeth at steps of 45 degrees, each a short stroke from radius 5 to 6.6. Tooth 2,
          // at 90 degrees, runs from (8, 13) to (8, 14.6), just outside the ring of radius 4.4.
          const double angle = tooth * std::numbers::pi / 4;
          painter.drawLine(QPointF(8 + 5 * std::cos(angle), 8 + 5 * std::sin(angle)),
                           QPointF(8 + 6.6 * std::cos(angle), 8 + 6.6 * std::sin(angle)));
        }
        painter.setPen(QPen(color, 1.6));
        painter.drawEllipse(QPointF(8, 8), 4.4, 4.4);
        painter.drawEllipse(QPointF(8, 8), 1.6, 1.6);
      }));
}

QIcon settingsLook::sliders(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    const double knobs[] = {10.5, 5.0, 8.5};
    for (int line = 0; line < 3; ++line) {
      // The three lines lie at 3.5, 8 and 12.5, so the middle one is centred; the knobs below
      // repeat the same formula to sit on them.
      const double y = 3.5 + line * 4.5;
      painter.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    }
    painter.setBrush(color);
    for (int line = 0; line < 3; ++line) {
      painter.drawEllipse(QPointF(knobs[line], 3.5 + line * 4.5), 1.9, 1.9);
    }
  });
}

QLabel* settingsLook::captionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  styleSecondary(*label, textStyles::caption(label->font()));
  return label;
}

QLabel* settingsLook::calloutLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  styleSecondary(*label, textStyles::callout(label->font()));
  return label;
}

void settingsLook::makeWarning(QLabel& label) {
  label.setFont(textStyles::caption(label.font()));
  textStyles::setTextColor(label, warning(label.palette()));
  label.setWordWrap(true);
  // Plain text keeps Qt from reading markup into a message, such as a file path that contains
  // angle brackets.
  label.setTextFormat(Qt::PlainText);
  label.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

settingsLook::Section settingsLook::addSection(QVBoxLayout& page, const QString& header,
                                               const QString& footer) {
  Section section;
  // The box is created without a parent and gets one from the page's layout, which must belong to
  // a widget for that to happen.
  section.box = new QGroupBox(header);
  section.rows = new QVBoxLayout(section.box);
  section.rows->setSpacing(8);
  page.addWidget(section.box);
  // The footer goes on the page beneath the box rather than inside it, and without a text no label
  // is created.
  if (!footer.isEmpty()) {
    section.footer = captionLabel(footer);
    section.footer->setContentsMargins(4, 0, 4, 0);
    page.addWidget(section.footer);
  }
  page.addSpacing(6);
  return section;
}

}  // namespace textorra::app
