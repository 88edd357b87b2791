#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/accessibility/AXElement.h"

namespace textorra::platform {

// Points, sizes and rectangles are in accessibility screen coordinates: origin at the
// top-left corner of the primary screen, y growing downward, in points.
struct AXPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const AXPoint&, const AXPoint&) = default;
};

struct AXSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const AXSize&, const AXSize&) = default;
};

struct AXRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const AXRect&, const AXRect&) = default;
};

// A range of characters of an element's text.
struct AXRange {
  std::int64_t location = 0;
  std::int64_t length = 0;
  friend bool operator==(const AXRange&, const AXRange&) = default;
};

using AXElementList = std::vector<AXElement>;

// The value of an attribute: text, number, boolean, point, size, rectangle, character
// range, element or list of elements.
using AXValue = std::variant<std::string, double, bool, AXPoint, AXSize, AXRect, AXRange, AXElement,
                             AXElementList>;

// The alternative T of a value, when it holds one.
template <class T>
std::optional<T> valueAs(const AXValue& value) {
  if (const T* held = std::get_if<T>(&value)) {
    return *held;
  }
  return std::nullopt;
}

// A number that is a whole number (character counts come as numbers), as an integer.
inline std::optional<std::int64_t> integerValue(const AXValue& value) {
  const auto number = valueAs<double>(value);
  if (!number || *number != *number || *number < -9.2e18 || *number > 9.2e18) {
    return std::nullopt;
  }
  const auto whole = static_cast<std::int64_t>(*number);
  if (static_cast<double>(whole) != *number) {
    return std::nullopt;
  }
  return whole;
}

}  // namespace textorra::platform
