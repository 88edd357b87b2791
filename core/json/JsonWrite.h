#pragma once

// Encoding JSON without surprises: nlohmann writes a non-finite number as `null` and
// throws deep inside dump() on invalid UTF-8. encode() checks both first and reports the
// offending member's path instead.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace textorra::json {

enum class Layout {
  compact,  // {"a":1,"b":[2]}
  pretty,   // two-space indentation, one member per line
};

struct EncodeResult {
  std::optional<std::string> text;  // absent when the value cannot be encoded
  std::string error;                // what stood in the way, with the member's path

  bool ok() const { return text.has_value(); }
};

// Encodes `value` as UTF-8 JSON. Object keys come out sorted by code point (nlohmann's
// default object is an ordered map of UTF-8 strings, and byte order of UTF-8 equals
// code point order); "/" is not escaped and non-ASCII text is written raw.
EncodeResult encode(const nlohmann::json& value, Layout layout);

}  // namespace textorra::json
