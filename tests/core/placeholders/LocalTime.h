#pragma once

#include <string>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "core/seams/Clock.h"

namespace textorra::testing {

// Seconds since 2001-01-01 UTC of a wall-clock time in an IANA time zone.
inline double localTime(const std::string& zone, int year, int month, int day, int hour,
                        int minute) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)),
                                  status);
  calendar.clear();
  calendar.set(year, month - 1, day, hour, minute);
  const UDate date = calendar.getTime(status);
  return U_FAILURE(status) ? -1e300 : date / 1000.0 - kUnixTimeOfReferenceDate;
}

}  // namespace textorra::testing
