#pragma once

// The bridge from the core's observable models to Qt: a core Signal, or the change notice
// of an Observed value, becomes the Qt signal `changed()` of a small object owned by the
// observing view, so views connect with QObject::connect and read the new value from the
// model. The core connection ends with the bridge object, that is with its parent. Main
// thread only.

#include <QObject>
#include <functional>
#include <utility>

#include "core/observe/Signal.h"

namespace textorra::app {

// A value another object owns and announces changes of. The settings tabs read the
// controller's state through it, so they depend on neither the controller nor the type
// it keeps the value in:
//
//   Observed<bool>{[&] { return controller.lastContext().has_value(); },
//                  [&](auto changed) {
//                    return controller.lastContextChanged().connect(
//                        [changed](const auto&) { changed(); });
//                  }}
template <typename T>
struct Observed {
  // The current value.
  std::function<T()> get;
  // Calls the given function after every change for as long as the connection lives.
  std::function<Connection(std::function<void()>)> observe;
};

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

// A bridge for the changes of `value`, owned by `parent`.
template <typename T>
SignalBridge* bridge(const Observed<T>& value, QObject* parent) {
  auto* result = new SignalBridge(parent);
  result->hold(value.observe([result] { Q_EMIT result->changed(); }));
  return result;
}

}  // namespace textorra::app
