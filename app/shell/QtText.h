#pragma once

// The one way the views turn the core's UTF-8 strings into Qt text.

#include <QString>
#include <string>

namespace textorra::app {

inline QString toQString(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace textorra::app
