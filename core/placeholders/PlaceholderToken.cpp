/*
 * Splits the inside of a placeholder into name and argument and reads the day offset from a date
 * name. Results are views into the caller's text, so that text must outlive the token. Reading a
 * name as a date is a separate step, which expects it already trimmed.
 */
#include "core/placeholders/PlaceholderToken.h"

#include <charconv>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace textorra::placeholders {
namespace {

// Blanks are the Unicode space separators (the ordinary blank, the no-break space, …).
bool isBlankOrTab(UChar32 codePoint) {
  return codePoint == '\t' || u_charType(codePoint) == U_SPACE_SEPARATOR;
}

// Moves both ends inwards by whole code points, since blanks such as the no-break space take
// several bytes. Malformed UTF-8 yields a negative code point and stops the trimming.
std::string_view trimBlanksAndTabs(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  auto begin = static_cast<int32_t>(0);
  auto end = static_cast<int32_t>(text.size());
  while (begin < end) {
    int32_t next = begin;
    UChar32 codePoint = 0;
    U8_NEXT(bytes, next, end, codePoint);
    if (codePoint < 0 || !isBlankOrTab(codePoint)) {
      break;
    }
    begin = next;
  }
  while (end > begin) {
    int32_t previous = end;
    UChar32 codePoint = 0;
    U8_PREV(bytes, begin, previous, codePoint);
    if (codePoint < 0 || !isBlankOrTab(codePoint)) {
      break;
    }
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

// A whole decimal 64-bit integer with an optional sign of its own; nothing else around it.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') {
    return std::nullopt;
  }
  // Parsed as a magnitude so that the smallest integer, whose magnitude exceeds the
  // largest, still reads.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (magnitude > kLargest) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kLargest + 1) {
    return std::nullopt;
  }
  // The smallest integer needs its own case, because its magnitude does not fit the signed type
  // and could not be negated there.
  return magnitude == kLargest + 1 ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(magnitude);
}

}  // namespace

// Only the first colon separates, so "uhrzeit:HH:mm" gives the name "uhrzeit" and the argument
// "HH:mm".
Token readToken(std::string_view raw) {
  const std::size_t colon = raw.find(':');
  if (colon == std::string_view::npos) {
    return {trimBlanksAndTabs(raw), std::nullopt};
  }
  return {trimBlanksAndTabs(raw.substr(0, colon)), raw.substr(colon + 1)};
}

std::optional<DateOffset> dateOffset(std::string_view name) {
  constexpr std::string_view kDate = "datum";
  if (!name.starts_with(kDate)) {
    return std::nullopt;
  }
  name.remove_prefix(kDate.size());
  if (name.empty()) {
    return DateOffset{0};
  }
  const char sign = name.front();
  if (sign != '+' && sign != '-') {
    return std::nullopt;
  }
  // The number may carry a second sign: "datum--5" reads -5 and negates it to 5 days ahead.
  // "datum+" alone has no digits and is no date name.
  const std::optional<std::int64_t> written = parseInteger(name.substr(1));
  if (!written) {
    return std::nullopt;
  }
  if (sign == '+') {
    return DateOffset{*written};
  }
  // Negating this value would overflow, so the name still counts as a date but has no day count.
  if (*written == std::numeric_limits<std::int64_t>::min()) {
    return DateOffset{std::nullopt};
  }
  return DateOffset{-*written};
}

}  // namespace textorra::placeholders
