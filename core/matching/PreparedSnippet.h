#pragma once

// One entry of a prepared list, and the match terms that ranking compares against.
// Normalising is the costly part of ranking and search, so a list (SnippetIndex) does it
// once per entry and keeps the results for all of its entries together; the entry itself
// holds only its snippet, never changes afterwards and is shared, not copied, by the lists
// and rows that show it.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/matching/SearchText.h"
#include "core/snippets/Snippet.h"

namespace textorra {

// A word of the title or a whole tag, normalised, with its length in characters.
struct MatchTerm {
  std::string text;
  std::size_t characters = 0;

  bool operator==(const MatchTerm&) const = default;
};

// The title words and whole tags of at least two characters, once each, in ascending
// order of their text.
std::vector<MatchTerm> matchTermsOf(const NormalizedTexts& texts);

class PreparedSnippet {
 public:
  explicit PreparedSnippet(Snippet snippet) : snippet_(std::move(snippet)) {}

  const Snippet& snippet() const { return snippet_; }

 private:
  Snippet snippet_;
};

}  // namespace textorra
