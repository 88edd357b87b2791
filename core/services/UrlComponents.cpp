/*
 * Splits a URL reference by cutting pieces off a shrinking view, and decodes percent escapes only
 * when query items are asked for. UrlComponents::parse removes the fragment, query, scheme and
 * authority in that order; what remains is the path. The parts are stored still encoded, with
 * their escapes checked for form only. queryItems splits the stored query before it decodes the
 * pieces, so an escaped "&" or "=" is data and not a separator. Bad input yields nullopt, not an
 * exception.
 */
#include "core/services/UrlComponents.h"

#include <algorithm>

#include "core/text/Unicode.h"

namespace textorra {

namespace {

// Plain range comparisons do not depend on the C locale and are well defined for negative char
// values, unlike std::isalpha.
bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (isAsciiDigit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Every "%" starts two hexadecimal digits.
bool hasWellFormedEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it.
      if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) {
        return false;
      }
      i += 2;
    }
  }
  return true;
}

// scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool isScheme(std::string_view text) {
  if (text.empty() || !isAsciiLetter(text.front())) {
    return false;
  }
  return std::all_of(text.begin(), text.end(), [](char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
  });
}

// The host of an authority "[userinfo@]host[:port]"; nothing when the port is malformed.
std::optional<std::string_view> hostOfAuthority(std::string_view authority) {
  // The last "@" ends the user info, so "a@b@host" gives "host".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::size_t hostEnd = authority.size();
  // A bracketed IPv6 host contains colons itself, so the port is looked for only after "]".
  // "[::1]:80" gives hostEnd 5 and port "80"; the brackets stay in the host.
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    hostEnd = close + 1;
    if (hostEnd < authority.size() && authority[hostEnd] != ':') {
      return std::nullopt;
    }
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    hostEnd = colon;
  }
  // Without a port hostEnd + 1 lies past the end, where substr would throw; the minimum makes the
  // port empty instead. An empty port, as in "host:", is accepted.
  const std::string_view port = authority.substr(std::min(hostEnd + 1, authority.size()));
  if (!std::all_of(port.begin(), port.end(), isAsciiDigit)) {
    return std::nullopt;
  }
  return authority.substr(0, hostEnd);
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // Checked once over all bytes, because one character may be spread over several escapes, as in
  // "%C3%A4".
  if (!text::isValidUtf8(bytes)) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<UrlComponents> UrlComponents::parse(std::string_view url) {
  UrlComponents components;
  std::string_view rest = url;

  // The fragment goes first because it may contain "?", ":" and "/" itself: "a#b?c" has the
  // fragment "b?c" and no query.
  if (const auto fragmentStart = rest.find('#'); fragmentStart != std::string_view::npos) {
    components.percentEncodedFragment = std::string(rest.substr(fragmentStart + 1));
    rest = rest.substr(0, fragmentStart);
  }
  if (const auto queryStart = rest.find('?'); queryStart != std::string_view::npos) {
    components.percentEncodedQuery = std::string(rest.substr(queryStart + 1));
    rest = rest.substr(0, queryStart);
  }
  // A colon after something that is no scheme belongs to the path: in "/a:b" the text before it is
  // "/a", so nothing is removed.
  if (const auto colon = rest.find(':');
      colon != std::string_view::npos && isScheme(rest.substr(0, colon))) {
    components.scheme = std::string(rest.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // Without a "/" find returns npos, which the minimum turns into the end. The "/" itself stays
    // in `rest` and begins the path.
    const auto authorityEnd = std::min(rest.find('/'), rest.size());
    const auto host = hostOfAuthority(rest.substr(0, authorityEnd));
    if (!host) {
      return std::nullopt;
    }
    components.percentEncodedHost = std::string(*host);
    rest.remove_prefix(authorityEnd);
  }
  components.percentEncodedPath = std::string(rest);

  // The scheme needs no check, since isScheme admits no "%".
  for (const auto* part : {&components.percentEncodedHost, &components.percentEncodedQuery,
                           &components.percentEncodedFragment}) {
    if (*part && !hasWellFormedEscapes(**part)) {
      return std::nullopt;
    }
  }
  if (!hasWellFormedEscapes(components.percentEncodedPath)) {
    return std::nullopt;
  }
  return components;
}

std::optional<std::vector<UrlQueryItem>> UrlComponents::queryItems() const {
  std::vector<UrlQueryItem> items;
  if (!percentEncodedQuery || percentEncodedQuery->empty()) {
    return items;
  }
  std::string_view query = *percentEncodedQuery;
  while (true) {
    // A trailing "&" leaves an empty rest that passes through the loop once more, so "a&" gives
    // two items, the second with an empty name.
    const auto end = std::min(query.find('&'), query.size());
    const std::string_view item = query.substr(0, end);
    const auto equals = item.find('=');
    UrlQueryItem decoded;
    // Without "=" `equals` is npos and substr takes the whole item as the name.
    const auto name = percentDecode(item.substr(0, equals));
    if (!name) {
      return std::nullopt;
    }
    decoded.name = *name;
    // Keeps "a" (no value) apart from "a=" (empty value).
    if (equals != std::string_view::npos) {
      decoded.value = percentDecode(item.substr(equals + 1));
      if (!decoded.value) {
        return std::nullopt;
      }
    }
    items.push_back(std::move(decoded));
    if (end == query.size()) {
      break;
    }
    query.remove_prefix(end + 1);
  }
  return items;
}

}  // namespace textorra
