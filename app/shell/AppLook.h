#pragma once

// The look every window shares, set once for the application: the desktop's palette with
// the brand colour as the one accent, and the desktop's style with legible prominent
// buttons, visible borders on inputs and check boxes, and a focus ring on every control
// that has the keyboard focus.

#include <QPalette>
#include <QProxyStyle>

class QPainter;

namespace textorra::app {

namespace appLook {

// `desktop` with the brand colour as highlight (selected rows, ticked boxes, links) and
// text colours that read on it, and a readable placeholder colour.
QPalette palette(QPalette desktop);
// The border of inputs and check boxes: 3:1 against the window and base colours.
QColor controlBorder(const QPalette& palette);
// The focus ring: the accent, 3:1 against the window colour in both palettes.
QColor focusRing(const QPalette& palette);
// Makes the application's style the desktop's style with this look. Call once, after the
// application object exists.
void install();

}  // namespace appLook

// The desktop's style with the application's look (see AppLook).
class AppStyle final : public QProxyStyle {
 public:
  // Takes `base` over, as QProxyStyle does.
  explicit AppStyle(QStyle* base) : QProxyStyle(base) {}
  using QProxyStyle::polish;
  void polish(QPalette& palette) override;
  // Brand-filled buttons get room inside the fill for the focus ring beside their text.
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                              const QStyleOption* option) const override;
};

}  // namespace textorra::app
