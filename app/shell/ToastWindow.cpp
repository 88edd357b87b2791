/*
 * Builds, places and paints the window of a single message. The constructor measures the text and
 * sets the size, which the caller reads through fittingSize() to work out the origin for
 * present(). Painting takes the message back from the window title, and a resize cuts a new mask
 * from the same capsule shape.
 */
#include "app/shell/ToastWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

#include "app/shell/TextStyles.h"
#include "platform/screens/CocoaCoordinates.h"

namespace textorra::app {

namespace {

constexpr int kHorizontalInset = 16;
constexpr int kVerticalInset = 10;

QPainterPath capsule(const QRectF& rect) {
  QPainterPath path;
  // Half the height as radius turns both ends into semicircles: a height of 36 gives 18.
  const double radius = rect.height() / 2;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

}  // namespace

ToastWindow::ToastWindow(const QString& message)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("toast"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAccessibleName(message);
  // The font must be set before the metrics are taken, or the size would belong to another font.
  setFont(textStyles::callout(font()));
  const QFontMetrics metrics(font());
  const QSize text = metrics.size(Qt::TextSingleLine, message);
  setWindowTitle(message);
  resize(text.width() + 2 * kHorizontalInset, text.height() + 2 * kVerticalInset);
}

Size ToastWindow::fittingSize() const {
  return {static_cast<double>(width()), static_cast<double>(height())};
}

void ToastWindow::present(const std::optional<Point>& origin) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (origin && primary != nullptr) {
    const QRect geometry = primary->geometry();
    // The whole rectangle is converted, not just the point: Cocoa's origin is the lower left
    // corner, so the top edge that move() needs depends on the height.
    const Rect desktop = platform::CocoaCoordinates::toDesktop(
        {origin->x, origin->y, fittingSize().width, fittingSize().height},
        {static_cast<double>(geometry.x()), static_cast<double>(geometry.y()),
         static_cast<double>(geometry.width()), static_cast<double>(geometry.height())});
    move(static_cast<int>(std::lround(desktop.x)), static_cast<int>(std::lround(desktop.y)));
  }
  show();
  raise();
}

void ToastWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The outline is one pixel wide and centred on its path; the half-pixel inset keeps its outer
  // half inside the window.
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.fillPath(capsule(bounds), palette().color(QPalette::Window));
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.drawPath(capsule(bounds));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter, windowTitle());
}

void ToastWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Whole pixels inside the capsule; the mask cuts the corners off the window itself.
  setMask(QRegion(capsule(QRectF(rect())).toFillPolygon().toPolygon()));
}

}  // namespace textorra::app
