#include "core/placeholders/PlaceholderDates.h"

#include <limits>
#include <map>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "core/seams/Clock.h"

namespace textorra::placeholders {
namespace {

// Making a calendar or a date formatter loads ICU's locale and zone data and costs far
// more than using one, so each thread keeps those it made, per time zone and pattern.
// User-written patterns are unbounded, hence the limits.
constexpr std::size_t kMostZones = 8;
constexpr std::size_t kMostPatternsPerZone = 32;

struct ZoneFormatting {
  std::unique_ptr<icu::TimeZone> zone;
  std::unique_ptr<icu::Calendar> calendar;  // null when ICU could not make one
  // A null formatter stands for a pattern ICU refused.
  std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> formatters;
};

ZoneFormatting& formattingFor(std::string_view timeZone) {
  thread_local std::map<std::string, ZoneFormatting, std::less<>> zones;
  if (const auto found = zones.find(timeZone); found != zones.end()) {
    return found->second;
  }
  if (zones.size() >= kMostZones) {
    zones.clear();
  }
  ZoneFormatting formatting;
  // An id ICU does not know gives its "unknown" zone, which behaves like UTC.
  formatting.zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
      icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())))));
  if (formatting.zone == nullptr) {
    formatting.zone.reset(icu::TimeZone::getGMT()->clone());
  }
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(*formatting.zone, status);
  if (U_SUCCESS(status)) {
    // Strict, so that a date beyond the calendar's range fails instead of being pinned
    // to its end.
    calendar->setLenient(false);
    formatting.calendar = std::move(calendar);
  }
  return zones.emplace(std::string(timeZone), std::move(formatting)).first->second;
}

icu::SimpleDateFormat* formatterFor(ZoneFormatting& formatting, std::string_view pattern) {
  auto& formatters = formatting.formatters;
  if (const auto found = formatters.find(pattern); found != formatters.end()) {
    return found->second.get();
  }
  if (formatters.size() >= kMostPatternsPerZone) {
    formatters.clear();
  }
  // de_DE succeeds with a fallback warning (the data lives under "de"): only a failure
  // counts.
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(
          icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
      icu::Locale("de", "DE"), status);
  if (U_FAILURE(status)) {
    formatter.reset();
  } else {
    formatter->setTimeZone(*formatting.zone);
  }
  return formatters.emplace(std::string(pattern), std::move(formatter)).first->second.get();
}

UDate icuDate(double secondsSinceReferenceDate) {
  return (secondsSinceReferenceDate + kUnixTimeOfReferenceDate) * 1000.0;
}

double secondsSinceReferenceDate(UDate date) {
  return date / 1000.0 - kUnixTimeOfReferenceDate;
}

}  // namespace

double addingDays(double now, std::optional<std::int64_t> days, std::string_view timeZone) {
  if (!days || *days == 0) {
    return now;
  }
  if (*days < std::numeric_limits<std::int32_t>::min() ||
      *days > std::numeric_limits<std::int32_t>::max()) {
    return now;
  }
  icu::Calendar* calendar = formattingFor(timeZone).calendar.get();
  if (calendar == nullptr) {
    return now;
  }
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(icuDate(now), status);
  calendar->add(UCAL_DATE, static_cast<std::int32_t>(*days), status);
  const UDate moved = calendar->getTime(status);
  return U_FAILURE(status) ? now : secondsSinceReferenceDate(moved);
}

std::string format(double moment, std::string_view pattern, std::string_view timeZone) {
  icu::SimpleDateFormat* formatter = formatterFor(formattingFor(timeZone), pattern);
  if (formatter == nullptr) {
    return {};
  }
  icu::UnicodeString formatted;
  icu::FieldPosition position;
  UErrorCode status = U_ZERO_ERROR;
  formatter->format(icuDate(moment), formatted, position, status);
  if (U_FAILURE(status)) {
    return {};
  }
  std::string text;
  formatted.toUTF8String(text);
  return text;
}

}  // namespace textorra::placeholders
