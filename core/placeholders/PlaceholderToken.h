#pragma once

// Reading the inside of one placeholder: its name, its argument, and the day offset of a
// date name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace textorra::placeholders {

struct Token {
  // Before the first colon, without blanks and tabs at either end (line breaks stay).
  std::string_view name;
  // Everything after the first colon, unchanged; absent without a colon.
  std::optional<std::string_view> argument;

  bool operator==(const Token&) const = default;
};

Token readToken(std::string_view raw);

struct DateOffset {
  // Calendar days to add to today; absent when the written offset has no 64-bit value (the
  // negation of the smallest integer), which leaves the date at today.
  std::optional<std::int64_t> days;

  bool operator==(const DateOffset&) const = default;
};

// The offset of a date name ("datum", "datum+3", "datum-7"); absent for any other name.
std::optional<DateOffset> dateOffset(std::string_view name);

}  // namespace textorra::placeholders
