#pragma once

// A way for callbacks and tasks to reach an object that may go before they run: the object
// holds a shared pointer to itself, resets it first on destruction, and hands out weak ones.

#include <memory>
#include <utility>

namespace textorra::app {

template <class T>
using WeakSelf = std::weak_ptr<T*>;

// The object behind `self`, or null once it is gone.
template <class T>
T* alive(const WeakSelf<T>& self) {
  const auto locked = self.lock();
  return locked ? *locked : nullptr;
}

// Runs `action` on the object behind `self`, if it still exists.
template <class T, typename Action>
void ifAlive(const WeakSelf<T>& self, Action&& action) {
  if (T* object = alive(self)) {
    std::forward<Action>(action)(*object);
  }
}

}  // namespace textorra::app
