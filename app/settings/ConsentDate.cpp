/*
 * Formats a Clock time as German date and time through ICU, in the given zone or the system's.
 */
#include "app/settings/ConsentDate.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "core/seams/Clock.h"

namespace textorra::app {

std::string consentDateText(double secondsSince2001, std::string_view timeZone) {
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
      icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale::getGermany()));
  // ICU returns null when it cannot create the format; the caller then gets an empty string.
  if (!format) {
    return {};
  }
  if (!timeZone.empty()) {
    // The format takes ownership of the zone. ICU answers an unknown zone name with GMT, not null.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())))));
  }
  const UDate milliseconds = (secondsSince2001 + kUnixTimeOfReferenceDate) * 1000.0;
  icu::UnicodeString text;
  format->format(milliseconds, text);
  std::string result;
  text.toUTF8String(result);
  return result;
}

}  // namespace textorra::app
