#include "app/shell/WindowRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace textorra::app {

namespace {

QAccessible::Role roleOf(const QWidget& window) {
  switch (window.windowType()) {
    case Qt::Dialog:
    case Qt::Sheet:
      return QAccessible::Dialog;
    // A toast: shown without the keyboard, read out as it appears.
    case Qt::ToolTip:
      return QAccessible::Notification;
    default:
      return QAccessible::Window;
  }
}

}  // namespace

QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
  // Qt asks for every class of the object's hierarchy, most derived first; a window whose
  // nearest Qt class is QWidget itself has no interface of its own.
  if (className != QLatin1String("QWidget") || object == nullptr || !object->isWidgetType()) {
    return nullptr;
  }
  auto* widget = static_cast<QWidget*>(object);
  if (!widget->isWindow()) {
    return nullptr;
  }
  return new QAccessibleWidget(widget, roleOf(*widget));
}

void installWindowRoles() {
  // Installing the same function twice would only ask it twice.
  QAccessible::removeFactory(&windowAccessible);
  QAccessible::installFactory(&windowAccessible);
}

}  // namespace textorra::app
