#pragma once

// How our top-level windows present themselves to screen readers. A window made of a plain
// QWidget would otherwise be an anonymous "filler" over AT-SPI, which screen readers do not
// announce as a window.

class QAccessibleInterface;
class QObject;
class QString;

namespace textorra::app {

// The accessible object of a plain top-level QWidget: a frame for an ordinary window or a
// tool panel, a dialog for a dialog window, a notification for a toast. Null for every
// other object, which keeps Qt's own interface (QDialog and QMainWindow have theirs).
QAccessibleInterface* windowAccessible(const QString& className, QObject* object);

// Puts windowAccessible() in front of Qt's own accessible objects, once per process.
void installWindowRoles();

}  // namespace textorra::app
