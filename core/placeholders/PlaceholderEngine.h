#pragma once

// The placeholder language of entry values: "{{datum}}", "{{uhrzeit}}", "{{cursor}}",
// "{{frage:…}}", "{{zwischenablage}}" and "{{snippet:…}}". Expands a value into the text
// to insert, lists the questions it will ask and the placeholders it does not understand.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/placeholders/Expansion.h"
#include "core/placeholders/PlaceholderContext.h"

namespace textorra {

class PlaceholderEngine {
 public:
  PlaceholderEngine() = delete;

  // One piece of a tokenised text: literal text, or the raw inside of a "{{…}}".
  struct Segment {
    enum class Kind { text, token };

    Kind kind = Kind::text;
    std::string text;

    static Segment literal(std::string text) { return {Kind::text, std::move(text)}; }
    static Segment token(std::string raw) { return {Kind::token, std::move(raw)}; }

    bool operator==(const Segment&) const = default;
  };

  // "datum", "uhrzeit", "zwischenablage", "cursor", "frage", "snippet".
  static const std::set<std::string>& knownNames();

  // The text to insert for `templateText`. Fails with a PlaceholderError for a circle of
  // references or nesting beyond three levels, or with the lookup's own error; a failure
  // leaves no partial text.
  static ExpansionResult expand(std::string_view templateText, const PlaceholderContext& context);

  // The questions of `in` and of the entries it pulls in, in order of first appearance,
  // each once.
  static std::vector<std::string> questions(std::string_view in, const SnippetValueLookup& lookup);

  // Each placeholder of `in` that expansion would leave as written, with its braces, in
  // order of first appearance, each once. Pulled-in entries are not examined.
  static std::vector<std::string> unknownPlaceholders(std::string_view in,
                                                      const std::set<std::string>& knownSnippetIDs);

  // True when `text` holds at least one "{{…}}", known or not (so "{{}}" counts).
  static bool containsPlaceholders(std::string_view text);

  // Splits `text` into literal text and placeholders. "\{{" is the only escape: it writes
  // "{{" and opens nothing. "{{" without a later "}}" is literal.
  static std::vector<Segment> segments(std::string_view text);
};

}  // namespace textorra
