#include "app/shell/AppLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QTextEdit>
#include <algorithm>

#include "app/shell/Brand.h"
#include "app/shell/Contrast.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

constexpr double kRingWidth = 2;
constexpr double kCornerRadius = 3;
// Between a brand-filled button's edge and its text: the ring inside the fill ends 4.5
// pixels in, and the text keeps clear of it.
constexpr int kFilledButtonRoom = 9;

void strokeRing(QPainter& painter, const QRectF& outer, const QColor& color, double width,
                double radius) {
  const double inset = width / 2;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, width));
  painter.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), radius, radius);
  painter.restore();
}

bool hasFocus(const QStyleOption& option) {
  return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Enabled);
}

// A button whose palette carries the brand fill: prominent buttons and chosen segments.
bool isBrandFilled(const QStyleOption& option) {
  return (option.state & QStyle::State_Enabled) &&
         option.palette.color(QPalette::Button) == colors::brand(option.palette);
}

// Filled flat, so that the fill is the brand colour itself and its text reads at 4.5:1;
// with the keyboard focus, a ring in the text colour inside the fill.
void paintBrandFilledButton(QPainter& painter, const QStyleOption& option) {
  QColor fill = option.palette.color(QPalette::Button);
  if (option.state & QStyle::State_Sunken) {
    fill = fill.darker(115);
  }
  const QRectF rect = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, fill);
  painter.restore();
  if (hasFocus(option)) {
    strokeRing(painter, rect.adjusted(2, 2, -2, -2), option.palette.color(QPalette::ButtonText),
               kRingWidth, kCornerRadius - 1);
  }
}

bool isTextArea(const QWidget* widget) {
  return qobject_cast<const QTextEdit*>(widget) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

}  // namespace

QPalette appLook::palette(QPalette desktop) {
  const QColor accent = colors::brand(desktop);
  const QColor onAccent = colors::onBrand(desktop);
  const QColor placeholder = textStyles::secondary(desktop);
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    desktop.setColor(group, QPalette::Highlight, accent);
    desktop.setColor(group, QPalette::HighlightedText, onAccent);
    desktop.setColor(group, QPalette::PlaceholderText, placeholder);
    desktop.setColor(group, QPalette::Link, accent);
    desktop.setColor(group, QPalette::LinkVisited, accent);
  }
  return desktop;
}

QColor appLook::controlBorder(const QPalette& palette) {
  return contrast::reaching(palette.color(QPalette::Mid), palette.color(QPalette::WindowText),
                            {palette.color(QPalette::Window), palette.color(QPalette::Base)},
                            contrast::kLargeTextAndBorders);
}

QColor appLook::focusRing(const QPalette& palette) {
  return contrast::reaching(colors::brand(palette), palette.color(QPalette::WindowText),
                            {palette.color(QPalette::Window), palette.color(QPalette::Base)},
                            contrast::kLargeTextAndBorders);
}

void appLook::install() {
  // The proxy wraps the style the application already made rather than letting QProxyStyle
  // make a second one now, after the start's environment was handed back. The application
  // owns the proxy, the proxy its base.
  QApplication::setStyle(new AppStyle(QApplication::style()));
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                 const QSize& contents, const QWidget* widget) const {
  QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
  // Whether enabled or not, so that the button keeps its width when it becomes enabled.
  if (type == CT_PushButton && option != nullptr &&
      option->palette.color(QPalette::Active, QPalette::Button) == colors::brand(option->palette)) {
    size.setWidth(std::max(size.width(), contents.width() + 2 * kFilledButtonRoom));
  }
  return size;
}

void AppStyle::polish(QPalette& palette) {
  QProxyStyle::polish(palette);
  palette = appLook::palette(palette);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
  switch (element) {
    case PE_PanelButtonCommand:
      if (isBrandFilled(*option)) {
        paintBrandFilledButton(*painter, *option);
        return;
      }
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      if (hasFocus(*option)) {
        strokeRing(*painter, option->rect, appLook::focusRing(option->palette), kRingWidth,
                   kCornerRadius);
      }
      return;
    case PE_FrameFocusRect:
      // Buttons ring their whole face above.
      if (qobject_cast<const QPushButton*>(widget) == nullptr) {
        const QColor ring = (option->state & State_Selected)
                                ? option->palette.color(QPalette::HighlightedText)
                                : appLook::focusRing(option->palette);
        strokeRing(*painter, option->rect, ring, kRingWidth, kCornerRadius);
      }
      return;
    case PE_FrameLineEdit:
    case PE_Frame:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      if (element == PE_FrameLineEdit || isTextArea(widget)) {
        if (hasFocus(*option)) {
          strokeRing(*painter, option->rect, appLook::focusRing(option->palette), kRingWidth,
                     kCornerRadius);
        } else {
          strokeRing(*painter, option->rect, appLook::controlBorder(option->palette), 1,
                     kCornerRadius - 1);
        }
      }
      return;
    case PE_IndicatorCheckBox:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      strokeRing(*painter, QRectF(option->rect).adjusted(0, 0, -1, -1),
                 appLook::controlBorder(option->palette), 1, 1.5);
      return;
    case PE_IndicatorRadioButton: {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setBrush(Qt::NoBrush);
      painter->setPen(QPen(appLook::controlBorder(option->palette), 1));
      painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -1.5, -1.5));
      painter->restore();
      return;
    }
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  // The desktop's style may mark the current tab of a focused tab bar by nothing at all.
  if (element == CE_TabBarTab && hasFocus(*option)) {
    strokeRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1),
               appLook::focusRing(option->palette), kRingWidth, kCornerRadius);
  }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if ((control == CC_ComboBox || control == CC_SpinBox || control == CC_Slider) &&
      hasFocus(*option)) {
    strokeRing(*painter, option->rect, appLook::focusRing(option->palette), kRingWidth,
               kCornerRadius);
  }
}

QPixmap AppStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                      const QStyleOption* option) const {
  if (mode != QIcon::Selected) {
    return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
  }
  // On the accent a symbol takes the selected text's colour, whatever its own colours.
  const QPalette palette = option != nullptr ? option->palette : QApplication::palette();
  QPixmap tinted = pixmap;
  QPainter painter(&tinted);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), palette.color(QPalette::HighlightedText));
  return tinted;
}

}  // namespace textorra::app
