#pragma once

// The bridge from the core's observable models to Qt: a core Signal becomes the Qt signal
// `changed()` of a small object owned by the observing view, so views connect with
// QObject::connect and read the new value from the model. The core connection ends with
// the bridge object, that is with its parent. Main thread only.

#include <QObject>
#include <utility>

#include "core/observe/Signal.h"

namespace textorra {

class SignalBridge : public QObject {
  Q_OBJECT

 public:
  explicit SignalBridge(QObject* parent) : QObject(parent) {}

  // Keeps the core connection for as long as this object lives.
  void hold(Connection connection) { connection_ = std::move(connection); }

 Q_SIGNALS:
  void changed();

 private:
  Connection connection_;
};

// A bridge for `signal`, owned by `parent` (the observer, not the model).
template <typename... Args>
SignalBridge* bridge(Signal<Args...>& signal, QObject* parent) {
  auto* result = new SignalBridge(parent);
  result->hold(signal.connect([result](const Args&...) { Q_EMIT result->changed(); }));
  return result;
}

}  // namespace textorra
