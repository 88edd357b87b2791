#pragma once

// An observable setting backed by one key of the user defaults. Every assignment writes
// the key, also one that does not change the value, so the defaults always hold the
// current settings; observers hear only of real changes, and of every edit in place.

#include <string>
#include <string_view>
#include <utility>

#include "core/observe/Property.h"
#include "core/seams/DefaultsStore.h"

namespace textorra {

template <typename T>
class StoredSetting {
 public:
  // Stores `value` under `key`, or removes the key when the value has no stored form.
  using Write = void (*)(DefaultsStore& defaults, std::string_view key, const T& value);

  // Starts with `initial` without writing it.
  StoredSetting(DefaultsStore& defaults, std::string key, T initial, Write write)
      : defaults_(defaults), key_(std::move(key)), write_(write), property_(std::move(initial)) {}
  StoredSetting(const StoredSetting&) = delete;
  StoredSetting& operator=(const StoredSetting&) = delete;

  const std::string& key() const { return key_; }
  const T& get() const { return property_.get(); }
  const T& operator*() const { return property_.get(); }
  const T* operator->() const { return &property_.get(); }

  // Writes the key, then notifies when the value differs. Returns whether it did.
  bool set(T value) {
    write_(defaults_, key_, value);
    return property_.set(std::move(value));
  }

  // Changes the value in place, writes the key and notifies, whatever the edit did.
  template <typename Edit>
  void edit(Edit&& edit) {
    T value = property_.get();
    std::forward<Edit>(edit)(value);
    write_(defaults_, key_, value);
    property_.edit([&value](T& current) { current = std::move(value); });
  }

 private:
  DefaultsStore& defaults_;
  std::string key_;
  Write write_;
  Property<T> property_;

 public:
  Signal<T>& changed = property_.changed;
};

}  // namespace textorra
