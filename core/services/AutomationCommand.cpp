/*
 * Turns a URL into one of four commands by checks that each end in nothing: the URL must parse,
 * carry the application's scheme and a host, and have readable query items. The host then picks
 * the command. Parameters that a command does not use are ignored.
 */
#include "core/services/AutomationCommand.h"

#include <charconv>
#include <vector>

#include "core/services/UrlComponents.h"

namespace textorra {

namespace {

// With a repeated name the first item wins: "n=1&n=2" gives 1.
std::optional<std::string> firstValue(const std::vector<UrlQueryItem>& items,
                                      std::string_view name) {
  for (const UrlQueryItem& item : items) {
    if (item.name == name) {
      return item.value;
    }
  }
  return std::nullopt;
}

// An optional sign and decimal digits, nothing else, within 64 bits.
std::optional<std::int64_t> strictInteger(std::string_view text) {
  // std::from_chars accepts a minus but no plus, so the plus is removed here. Without the check
  // that follows, "+-5" would read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) {
      return std::nullopt;
    }
  }
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Parsing stops at the first character that is no digit, so "3a" is caught by the end check; a
  // number past 64 bits sets the error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

std::optional<AutomationCommand> AutomationCommand::fromURL(std::string_view url) {
  const auto components = UrlComponents::parse(url);
  if (!components || components->scheme != scheme || !components->percentEncodedHost) {
    return std::nullopt;
  }
  const auto items = components->queryItems();
  if (!items) {
    return std::nullopt;
  }
  const std::string& host = *components->percentEncodedHost;
  if (host == "open") {
    return AutomationCommand{Open{firstValue(*items, "query")}};
  }
  if (host == "choose") {
    const auto n = firstValue(*items, "n");
    if (!n) {
      return AutomationCommand{Choose{}};
    }
    const auto number = strictInteger(*n);
    // A bad number such as "0", "-3" or "x" rejects the whole URL, whereas a missing n is a valid
    // Choose without a number.
    if (!number || *number <= 0) {
      return std::nullopt;
    }
    return AutomationCommand{Choose{number}};
  }
  if (host == "close") {
    return AutomationCommand{Close{}};
  }
  if (host == "fill") {
    return AutomationCommand{Fill{}};
  }
  return std::nullopt;
}

}  // namespace textorra
