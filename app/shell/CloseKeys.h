#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace textorra::app {

// Whether `event` closes one of the application's dialog-like windows: Strg+W, or Escape
// unless a text field holds something just typed (a key being typed is not thrown away by
// the key that usually means "cancel").
inline bool closesWindow(const QKeyEvent& event) {
  if (event.key() == Qt::Key_W && event.modifiers() == Qt::ControlModifier) {
    return true;
  }
  if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier) {
    return false;
  }
  const auto* field = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
  return field == nullptr || !field->isModified() || field->text().isEmpty();
}

}  // namespace textorra::app
