#pragma once

// An observable value: assigning an equal value notifies nobody, an edit in place always
// notifies (the models' observation rule).

#include <utility>

#include "core/observe/Signal.h"

namespace textorra {

template <typename T>
class Property {
 public:
  Property() = default;
  explicit Property(T initial) : value_(std::move(initial)) {}

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  // Returns whether the value changed (and observers were told).
  bool set(T value) {
    if (value_ == value) {
      return false;
    }
    value_ = std::move(value);
    changed.emit(value_);
    return true;
  }

  // Changes the value in place and notifies, whatever the edit did.
  template <typename Edit>
  void edit(Edit&& edit) {
    std::forward<Edit>(edit)(value_);
    changed.emit(value_);
  }

  Signal<T> changed;

 private:
  T value_{};
};

}  // namespace textorra
