#pragma once

// The consent's date as the assistant tab shows it: German, the date in the medium style,
// then the time in the short style ("17.12.2026, 10:15").

#include <string>
#include <string_view>

namespace textorra::app {

// `secondsSince2001` is a Clock time; an empty `timeZone` is the system's zone.
std::string consentDateText(double secondsSince2001, std::string_view timeZone = {});

}  // namespace textorra::app
