#pragma once

// Finds a window's widgets by object name, as a user's tools would.

#include <QObject>
#include <QString>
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

}  // namespace textorra::testing
