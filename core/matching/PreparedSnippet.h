#pragma once

// One entry together with the normalised texts that ranking and search compare against.
// Normalising is the costly part of both, so it is done once per entry; the prepared entry
// never changes afterwards and is shared, not copied, by the lists and rows that show it.

#include <cstddef>
#include <string>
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

class PreparedSnippet {
 public:
  explicit PreparedSnippet(Snippet snippet);

  const Snippet& snippet() const { return snippet_; }
  const NormalizedTexts& texts() const { return texts_; }

  // The title words and whole tags of at least two characters, once each, in ascending
  // order of their text.
  const std::vector<MatchTerm>& terms() const { return terms_; }

 private:
  Snippet snippet_;
  NormalizedTexts texts_;
  std::vector<MatchTerm> terms_;
};

}  // namespace textorra
