#pragma once

// The JSON form of typed defaults values. Each value names its own type, so reading it
// back gives the same type: {"type": "integer", "value": 2} never reads as a double or a
// text. Types and their values:
//   bool     true / false
//   integer  a JSON integer (64-bit)
//   double   a JSON number, or "NaN", "Infinity", "-Infinity"
//   text     a string
//   data     the bytes in base64
//   date     seconds since 2001-01-01 00:00:00 UTC, as for double
//   list     an array of values in this same form

#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/seams/DefaultsStore.h"

namespace textorra::platform {

// Text that is not valid UTF-8 is stored with replacement characters; see
// withValidText().
nlohmann::json encodeDefaultsValue(const DefaultsValue& value);

// Lists inside each other that a value may hold: the settings are flat or one level deep,
// and reading a value recurses once per list.
inline constexpr std::size_t kDeepestListNesting = 64;

// Absent when `json` is not a value in the form above, or nests lists deeper than
// kDeepestListNesting.
std::optional<DefaultsValue> decodeDefaultsValue(const nlohmann::json& json);

// `value` with every text made valid UTF-8 (invalid bytes become U+FFFD), as it will read
// back after storing.
DefaultsValue withValidText(DefaultsValue value);

}  // namespace textorra::platform
