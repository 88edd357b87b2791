#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace textorra {

// Raw bytes stored as a "data" value.
struct DefaultsData {
  std::string bytes;
  bool operator==(const DefaultsData&) const = default;
};

// A point in time stored as a "date" value: seconds since 2001-01-01 00:00:00 UTC.
struct DefaultsDate {
  double secondsSinceReferenceDate = 0;
  bool operator==(const DefaultsDate&) const = default;
};

// One typed value of the user defaults. The type is kept, so a text "2" never reads as
// the integer 2.
struct DefaultsValue {
  using List = std::vector<DefaultsValue>;
  std::variant<bool, std::int64_t, double, std::string, DefaultsData, DefaultsDate, List> value;

  bool operator==(const DefaultsValue&) const = default;

  template <typename T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
};

// Per-user typed settings (user defaults).
class DefaultsStore {
 public:
  virtual ~DefaultsStore() = default;

  // The value stored under `key`; absent when there is none.
  virtual std::optional<DefaultsValue> value(std::string_view key) const = 0;
  virtual void set(std::string_view key, DefaultsValue value) = 0;
  virtual void remove(std::string_view key) = 0;
};

}  // namespace textorra
