#include "app/settings/ApplicationIcon.h"

#include <QFileInfo>
#include <QPainter>
#include <QString>

#include "app/shell/Ornaments.h"

namespace textorra::app {

namespace {

// A window with a title bar: "some application", without naming one.
QIcon neutralIcon(const QColor& color) {
  return QIcon::fromTheme(QStringLiteral("application-x-executable"),
                          paintedIcon([color](QPainter& painter) {
                            painter.setPen(QPen(color, 1.4));
                            painter.setBrush(Qt::NoBrush);
                            painter.drawRoundedRect(QRectF(1.7, 2.7, 12.6, 10.6), 2, 2);
                            painter.drawLine(QPointF(2, 5.8), QPointF(14, 5.8));
                          }));
}

QIcon namedIcon(const std::string& icon) {
  const QString text = QString::fromStdString(icon);
  if (QFileInfo(text).isAbsolute()) {
    // A path that no longer leads to a readable image shows the neutral symbol.
    const QFileInfo file(text);
    return file.isFile() && file.isReadable() ? QIcon(text) : QIcon();
  }
  return QIcon::fromTheme(text);
}

}  // namespace

QIcon applicationIcon(const std::optional<std::string>& icon, const QColor& color) {
  if (icon && !icon->empty()) {
    if (QIcon named = namedIcon(*icon); !named.isNull()) {
      return named;
    }
  }
  return neutralIcon(color);
}

}  // namespace textorra::app
