#pragma once

// How a stored value reads as the kind a setting wants. The defaults store keeps each
// value's type, so these rules decide what an unexpected type gives:
//
//   asBoolean        a Boolean, or a number that is exactly 0 or 1; nothing else.
//   asInteger        an integer, or a floating-point number with an integral value in
//                    range; never a Boolean or a text ("2" is no integer).
//   textValue        a text, or a number written as decimal text (shortest form that
//                    reads back to the same double); nothing else.
//   textListValue    a list whose every element is a text (an empty list included).
//   booleanValue     never fails: a Boolean; a number counts when it is not 0; a text
//                    counts when, after leading blanks, an optional sign and leading
//                    zeros, it starts with "Y", "y", "T", "t" or a digit 1 to 9 ("YES",
//                    "true", "1"); anything else, or no value, is false.
//   dataValue, dateValue   exactly that type.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/seams/DefaultsStore.h"

namespace textorra::defaults {

std::optional<bool> asBoolean(const std::optional<DefaultsValue>& value);
std::optional<std::int64_t> asInteger(const std::optional<DefaultsValue>& value);
std::optional<std::string> textValue(const std::optional<DefaultsValue>& value);
std::optional<std::vector<std::string>> textListValue(const std::optional<DefaultsValue>& value);
bool booleanValue(const std::optional<DefaultsValue>& value);
std::optional<DefaultsData> dataValue(const std::optional<DefaultsValue>& value);
std::optional<DefaultsDate> dateValue(const std::optional<DefaultsValue>& value);

}  // namespace textorra::defaults
