#pragma once

// Dates and times of placeholders: calendar days added in the Gregorian calendar and
// moments written with a Unicode (TR35) date pattern in German.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textorra::placeholders {

// `now` moved by `days` calendar days in the Gregorian calendar of `timeZone`, keeping the
// wall-clock time. `now` itself when `days` is absent or the calendar cannot reach the
// date. Times are seconds since 2001-01-01 00:00:00 UTC; `timeZone` is an IANA id.
double addingDays(double now, std::optional<std::int64_t> days, std::string_view timeZone);

// `moment` written with `pattern` for the locale de_DE in `timeZone`; empty when the
// pattern cannot be used.
std::string format(double moment, std::string_view pattern, std::string_view timeZone);

}  // namespace textorra::placeholders
