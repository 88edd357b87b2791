#pragma once

// Finds a window's widgets by object name, as a user's tools would.

#include <QApplication>
#include <QObject>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace textorra::testing {

template <typename T>
T& namedChild(const QObject& root, const char* name) {
  T* found = root.findChild<T*>(QString::fromLatin1(name));
  if (!found) {
    throw std::runtime_error(std::string("no child named ") + name);
  }
  return *found;
}

// The top-level window that holds the widget named `name`. Of several such windows (one on
// its way out), the one that is shown.
template <typename T>
T& windowHolding(const char* name) {
  const QString wanted = QString::fromLatin1(name);
  T* only = nullptr;
  T* shown = nullptr;
  int count = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* typed = qobject_cast<T*>(window);
    if (typed == nullptr ||
        (window->objectName() != wanted && window->findChild<QWidget*>(wanted) == nullptr)) {
      continue;
    }
    ++count;
    only = typed;
    if (window->isVisible()) {
      shown = typed;
    }
  }
  if (count == 1) {
    return *only;
  }
  if (shown != nullptr) {
    return *shown;
  }
  throw std::runtime_error(std::string("no single window holding ") + name);
}

}  // namespace textorra::testing
