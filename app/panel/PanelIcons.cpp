/*
 * Paints the picker's small symbols as vector shapes in the colour the caller passes. search and
 * warning ask the desktop theme by its standard icon name and pass the painted symbol as the
 * fallback; lock, sparkles and form are painted in every case. The drawing code runs inside
 * lambdas that hold their own copy of the colour, so they don't depend on the caller's reference.
 * The shapes keep their coordinates between 0 and 16 on both axes, and a new one should do the
 * same to match them in size.
 */
#include "app/panel/PanelIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "app/shell/Ornaments.h"

namespace textorra::app {

namespace {

QPen stroke(const QColor& color, double width = 1.6) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Walks clockwise from the top tip, alternating tips at the full radius with inner corners offset
// by 0.28 of it on both axes. For radius 6 around (6.5, 9) the waist is 1.68, so the first inner
// corner lies at (8.18, 7.32).
QPainterPath star(QPointF centre, double radius) {
  const double waist = radius * 0.28;
  QPainterPath path;
  path.moveTo(centre.x(), centre.y() - radius);
  path.lineTo(centre.x() + waist, centre.y() - waist);
  path.lineTo(centre.x() + radius, centre.y());
  path.lineTo(centre.x() + waist, centre.y() + waist);
  path.lineTo(centre.x(), centre.y() + radius);
  path.lineTo(centre.x() - waist, centre.y() + waist);
  path.lineTo(centre.x() - radius, centre.y());
  path.lineTo(centre.x() - waist, centre.y() - waist);
  path.closeSubpath();
  return path;
}

}  // namespace

QIcon panelIcons::search(const QColor& color) {
  return QIcon::fromTheme(QStringLiteral("edit-find"), paintedIcon([color](QPainter& painter) {
                            painter.setPen(stroke(color));
                            painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
                            painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
                          }));
}

QIcon panelIcons::warning(const QColor& color) {
  return QIcon::fromTheme(QStringLiteral("dialog-warning"), paintedIcon([color](QPainter& painter) {
                            painter.setPen(stroke(color, 1.4));
                            QPainterPath triangle;
                            triangle.moveTo(8, 1.8);
                            triangle.lineTo(14.6, 14);
                            triangle.lineTo(1.4, 14);
                            triangle.closeSubpath();
                            painter.drawPath(triangle);
                            painter.drawLine(QPointF(8, 6), QPointF(8, 9.6));
                            // The brush is set only after the triangle is drawn, which keeps the
                            // triangle an outline and fills just the dot.
                            painter.setBrush(color);
                            painter.drawEllipse(QPointF(8, 11.8), 0.5, 0.5);
                          }));
}

QIcon panelIcons::lock(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    painter.setPen(stroke(color, 1.6));
    // drawArc counts in sixteenths of a degree, so this is the upper half of the ellipse. Its ends
    // lie at half height, y = 1.5 + 4.5 = 6, where the two straight lines take over.
    painter.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4.5, 6), QPointF(4.5, 7.5));
    painter.drawLine(QPointF(11.5, 6), QPointF(11.5, 7.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Starts at y = 7 while the lines above end at 7.5, so the overlap leaves no gap.
    painter.drawRoundedRect(QRectF(2.5, 7, 11, 8), 1.5, 1.5);
  });
}

QIcon panelIcons::sparkles(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(star({6.5, 9}, 6));
    painter.drawPath(star({12.5, 3.5}, 3));
    painter.drawPath(star({12.5, 13}, 2.5));
  });
}

QIcon panelIcons::form(const QColor& color) {
  return paintedIcon([color](QPainter& painter) {
    painter.setPen(stroke(color, 1.3));
    painter.drawRoundedRect(QRectF(1, 2, 14, 12), 2, 2);
    for (const double y : {5.5, 8.0, 10.5}) {
      // The pen's round cap turns the single point into a round dot.
      painter.drawPoint(QPointF(4, y));
      painter.drawLine(QPointF(6.5, y), QPointF(12, y));
    }
  });
}

}  // namespace textorra::app
