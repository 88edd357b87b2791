#pragma once

// The texts the context ranking compares a snippet's terms with: the focused field's label,
// placeholder, nearby text and window title, with the weights 3, 2, 1 and 1. A missing
// context or text counts as empty text; its weight stays.

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/matching/InsertionContext.h"
#include "core/matching/PreparedSnippet.h"

namespace textorra {

class ContextMatcher {
 public:
  explicit ContextMatcher(const std::optional<InsertionContext>& context);

  // The sum over the four texts of weight × match value. A phrase (a term with a blank)
  // has value 1 where it stands as whole words. A word has value 1 where the text has it
  // as a word; failing that, a word of at least four characters has value 0.5 where a
  // longer word of the text contains it.
  double score(const MatchTerm& term) const;

 private:
  static constexpr std::size_t kSourceCount = 4;
  using SourceSet = unsigned;  // bit i: source i

  struct Source {
    std::string padded;  // " normalised text ", so phrases match only as whole words
    double weight;
  };
  struct Word {
    std::size_t start;  // in words_
    std::size_t size;
    std::size_t characters;
    SourceSet sources;
  };

  bool mayHave(std::string_view word) const;
  SourceSet sourcesWithLongerWordContaining(const MatchTerm& term) const;

  std::array<Source, kSourceCount> sources_;
  // Every distinct word of the four texts with the texts that have it.
  std::unordered_map<std::string, SourceSet> sourcesOfWord_;
  // The same words joined by single blanks, so one search finds every word that contains
  // a term, and the words in the order they stand there.
  std::string words_;
  std::vector<Word> wordList_;
  // Which pairs of adjacent bytes occur in the words. A word has or contains a term only
  // if it has every pair of the term, so most terms are ruled out without a search.
  std::bitset<1 << 16> bytePairs_;
};

}  // namespace textorra
