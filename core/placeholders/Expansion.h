#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/placeholders/PlaceholderContext.h"
#include "core/placeholders/PlaceholderError.h"

namespace textorra {

// A template with its placeholders replaced.
struct Expansion {
  std::string text;
  // Grapheme clusters of `text` after the cursor mark; absent without an effective mark.
  std::optional<std::size_t> charactersAfterCursor;
  // Every entry pulled in, at any depth, once, in the order of its first successful lookup.
  std::vector<std::string> usedSnippetIDs;

  bool operator==(const Expansion&) const = default;
};

// The expansion, or why there is none: the engine's own error, or the lookup's error
// passed through unchanged.
class ExpansionResult {
 public:
  ExpansionResult(Expansion expansion) : state_(std::move(expansion)) {}
  ExpansionResult(PlaceholderError error) : state_(std::move(error)) {}
  ExpansionResult(LookupError error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<Expansion>(state_); }

  // Each is null unless the result is of that kind.
  const Expansion* expansion() const { return std::get_if<Expansion>(&state_); }
  const PlaceholderError* placeholderError() const {
    return std::get_if<PlaceholderError>(&state_);
  }
  const LookupError* lookupError() const { return std::get_if<LookupError>(&state_); }

  // The failure's message for the user; empty when the expansion succeeded.
  std::string userMessage() const;

 private:
  std::variant<Expansion, PlaceholderError, LookupError> state_;
};

}  // namespace textorra
