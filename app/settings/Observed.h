#pragma once

// A value another object owns and announces changes of. The settings tabs read the
// controller's state through it, so they depend on neither the controller nor the type
// it keeps the value in:
//
//   Observed<bool>{[&] { return controller.lastContext().has_value(); },
//                  [&](auto changed) {
//                    return controller.lastContextChanged().connect(
//                        [changed](const auto&) { changed(); });
//                  }}

#include <functional>

#include "core/observe/Signal.h"

namespace textorra::app {

template <typename T>
struct Observed {
  // The current value.
  std::function<T()> get;
  // Calls the given function after every change for as long as the connection lives.
  std::function<Connection(std::function<void()>)> observe;
};

}  // namespace textorra::app
