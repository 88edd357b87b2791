/*
 * Builds divider lines and icons in code, without image files.
 */
#include "app/shell/Ornaments.h"

#include <QPainter>
#include <QPixmap>

namespace textorra::app {

QFrame* dividerLine(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShadow(QFrame::Plain);
  // A plain line is drawn in the foreground role's colour, which would otherwise be the text
  // colour.
  line->setForegroundRole(QPalette::Mid);
  if (orientation == Qt::Horizontal) {
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
  } else {
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
  }
  return line;
}

QIcon paintedIcon(const std::function<void(QPainter&)>& paint) {
  QIcon icon;
  for (const int size : {16, 20, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lets `paint` keep to 16 units: at 24 pixels the factor is 1.5.
    painter.scale(size / 16.0, size / 16.0);
    paint(painter);
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace textorra::app
