#pragma once

// The parts of a URL reference (RFC 3986) as written, without resolving it against a
// base: scheme, host in its percent-encoded form, path, query and fragment, and the
// percent-decoded query items.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textorra {

struct UrlQueryItem {
  std::string name;
  std::optional<std::string> value;  // absent when the item has no "="

  bool operator==(const UrlQueryItem&) const = default;
};

struct UrlComponents {
  std::optional<std::string> scheme;
  std::optional<std::string> percentEncodedHost;  // absent without an authority ("//")
  std::string percentEncodedPath;
  std::optional<std::string> percentEncodedQuery;  // absent without "?"
  std::optional<std::string> percentEncodedFragment;

  // Nothing when `url` is not a well-formed URL reference: a malformed percent escape in
  // the host, query or fragment, or a port that is not a number.
  static std::optional<UrlComponents> parse(std::string_view url);

  // The query split at "&" into items, each split at its first "=" and percent-decoded;
  // empty without a query or with an empty one. Nothing when a name or value does not
  // decode to valid UTF-8.
  std::optional<std::vector<UrlQueryItem>> queryItems() const;

  bool operator==(const UrlComponents&) const = default;
};

// Replaces each "%XX" by its byte. Nothing when an escape is malformed or the result is
// not valid UTF-8. "+" stays as it is.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace textorra
