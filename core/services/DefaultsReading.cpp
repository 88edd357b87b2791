/*
 * Implements the conversion rules listed in the header. Each reader asks for the stored types it
 * accepts one after another through get and copies out the first match. When none fits, the result
 * is empty, or false for booleanValue, and the caller chooses the fallback.
 */
#include "core/services/DefaultsReading.h"

#include <array>
#include <charconv>
#include <cmath>

namespace textorra::defaults {

namespace {

// Joins two cases into one null pointer, no value at all and a value of another type, so the
// readers need a single test.
template <typename T>
const T* get(const std::optional<DefaultsValue>& value) {
  return value ? value->as<T>() : nullptr;
}

// The shortest form of a double takes at most 24 characters, so 32 are enough. std::to_chars
// writes no terminating zero, hence the string is built up to end; 3.0 becomes "3".
std::string shortestDecimal(double number) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

// Only the first character after the skipped prefix decides. " +01" skips the blank, the sign and
// the zero and stops at 1, so it is true; "0.5" stops at the point and is false; "000" runs to the
// end and is false.
bool textCountsAsTrue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) {
    ++i;
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  while (i < text.size() && text[i] == '0') {
    ++i;
  }
  if (i == text.size()) {
    return false;
  }
  const char first = text[i];
  return first == 'Y' || first == 'y' || first == 'T' || first == 't' ||
         (first >= '1' && first <= '9');
}

}  // namespace

std::optional<bool> asBoolean(const std::optional<DefaultsValue>& value) {
  if (const auto* boolean = get<bool>(value)) {
    return *boolean;
  }
  if (const auto* integer = get<std::int64_t>(value); integer && (*integer == 0 || *integer == 1)) {
    return *integer == 1;
  }
  // 2, 0.5 and NaN match neither comparison and give nothing, so the caller's fallback applies.
  if (const auto* number = get<double>(value); number && (*number == 0 || *number == 1)) {
    return *number == 1;
  }
  return std::nullopt;
}

std::optional<std::int64_t> asInteger(const std::optional<DefaultsValue>& value) {
  if (const auto* integer = get<std::int64_t>(value)) {
    return *integer;
  }
  // 2^63 is the first double past the int64 range.
  if (const auto* number = get<double>(value); number && std::trunc(*number) == *number &&
                                               *number >= -9223372036854775808.0 &&
                                               *number < 9223372036854775808.0) {
    return static_cast<std::int64_t>(*number);
  }
  return std::nullopt;
}

std::optional<std::string> textValue(const std::optional<DefaultsValue>& value) {
  if (const auto* text = get<std::string>(value)) {
    return *text;
  }
  if (const auto* integer = get<std::int64_t>(value)) {
    return std::to_string(*integer);
  }
  if (const auto* number = get<double>(value)) {
    return shortestDecimal(*number);
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> textListValue(const std::optional<DefaultsValue>& value) {
  const auto* list = get<DefaultsValue::List>(value);
  if (list == nullptr) {
    return std::nullopt;
  }
  std::vector<std::string> texts;
  texts.reserve(list->size());
  for (const DefaultsValue& element : *list) {
    const auto* text = element.as<std::string>();
    // One element of another type rejects the whole list instead of being skipped, so a caller
    // never works with a partly read list.
    if (text == nullptr) {
      return std::nullopt;
    }
    texts.push_back(*text);
  }
  return texts;
}

bool booleanValue(const std::optional<DefaultsValue>& value) {
  if (const auto* boolean = get<bool>(value)) {
    return *boolean;
  }
  if (const auto* integer = get<std::int64_t>(value)) {
    return *integer != 0;
  }
  if (const auto* number = get<double>(value)) {
    // NaN compares unequal to 0 and would count as true without the second test.
    return *number != 0 && !std::isnan(*number);
  }
  if (const auto* text = get<std::string>(value)) {
    return textCountsAsTrue(*text);
  }
  return false;
}

std::optional<DefaultsData> dataValue(const std::optional<DefaultsValue>& value) {
  if (const auto* data = get<DefaultsData>(value)) {
    return *data;
  }
  return std::nullopt;
}

std::optional<DefaultsDate> dateValue(const std::optional<DefaultsValue>& value) {
  if (const auto* date = get<DefaultsDate>(value)) {
    return *date;
  }
  return std::nullopt;
}

}  // namespace textorra::defaults
