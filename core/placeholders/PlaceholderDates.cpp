#include "core/placeholders/PlaceholderDates.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "core/seams/Clock.h"

namespace textorra::placeholders {
namespace {

// Making a calendar or a date formatter loads ICU's locale and zone data and costs far
// more than using one, so each thread keeps the ones it used last. A formatter takes tens
// of kilobytes and user-written patterns are unbounded, so both lists are short and the
// least recently used entry makes room.
constexpr std::size_t kMostZones = 4;
constexpr std::size_t kMostFormatters = 16;

// Finds the entry `matches` accepts and moves it to the front, or makes one with `make`
// at the front, dropping the last when the list is full.
template <typename Entry, typename Matches, typename Make>
Entry& recentlyUsed(std::vector<Entry>& entries, std::size_t most, Matches matches, Make make) {
  auto found = std::find_if(entries.begin(), entries.end(), matches);
  if (found == entries.end()) {
    if (entries.size() >= most) {
      entries.pop_back();
    }
    entries.insert(entries.begin(), make());
  } else {
    std::rotate(entries.begin(), found, found + 1);
  }
  return entries.front();
}

struct ZoneFormatting {
  std::string id;
  std::unique_ptr<icu::TimeZone> zone;
  std::unique_ptr<icu::Calendar> calendar;  // null when ICU could not make one
};

ZoneFormatting makeZoneFormatting(std::string_view timeZone) {
  ZoneFormatting formatting;
  formatting.id = std::string(timeZone);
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
  return formatting;
}

ZoneFormatting& formattingFor(std::string_view timeZone) {
  thread_local std::vector<ZoneFormatting> zones;
  return recentlyUsed(
      zones, kMostZones, [&](const ZoneFormatting& entry) { return entry.id == timeZone; },
      [&] { return makeZoneFormatting(timeZone); });
}

struct Formatter {
  std::string timeZone;
  std::string pattern;
  // Null for a pattern ICU refused.
  std::unique_ptr<icu::SimpleDateFormat> formatter;
};

Formatter makeFormatter(std::string_view timeZone, std::string_view pattern) {
  Formatter made{std::string(timeZone), std::string(pattern), nullptr};
  // de_DE succeeds with a fallback warning (the data lives under "de"): only a failure
  // counts.
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(
          icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
      icu::Locale("de", "DE"), status);
  if (U_SUCCESS(status)) {
    // The formatter keeps its own copy of the zone.
    formatter->setTimeZone(*formattingFor(timeZone).zone);
    made.formatter = std::move(formatter);
  }
  return made;
}

icu::SimpleDateFormat* formatterFor(std::string_view timeZone, std::string_view pattern) {
  thread_local std::vector<Formatter> formatters;
  return recentlyUsed(
             formatters, kMostFormatters,
             [&](const Formatter& entry) {
               return entry.pattern == pattern && entry.timeZone == timeZone;
             },
             [&] { return makeFormatter(timeZone, pattern); })
      .formatter.get();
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
  icu::SimpleDateFormat* formatter = formatterFor(timeZone, pattern);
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
