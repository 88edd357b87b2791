/*
 * Scores how well a term fits the texts of an insertion context. The constructor does the costly
 * work once: it normalises the texts, notes for each distinct word which texts have it, and joins
 * the words into one searchable string. score then only reads these structures, searching the
 * padded texts for phrases and sending single words through a byte-pair filter first. It compares
 * bytes and does not normalise terms, so they must arrive in the form TextNormalizer gives.
 */
#include "core/matching/ContextMatcher.h"

#include <algorithm>
#include <string_view>

#include "core/matching/NormalizedText.h"
#include "core/matching/TextNormalizer.h"

namespace textorra {
namespace {

constexpr std::size_t kShortestPartialWord = 4;
constexpr double kWholeMatch = 1;
constexpr double kPartialMatch = 0.5;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// "ab" (0x61, 0x62) gives 0x6162. Going through unsigned char keeps bytes from 0x80 up from
// turning negative, so the result stays a valid index into bytePairs_.
std::size_t bytePair(std::string_view text, std::size_t index) {
  return static_cast<std::size_t>(static_cast<unsigned char>(text[index])) << 8 |
         static_cast<unsigned char>(text[index + 1]);
}

}  // namespace

ContextMatcher::ContextMatcher(const std::optional<InsertionContext>& context) {
  const auto text = [&](std::optional<std::string> InsertionContext::*field) {
    return context ? ((*context).*field).value_or("") : std::string();
  };
  // The order must match kWeights, and it decides which bit stands for which text.
  const std::array<std::string, kSourceCount> texts = {
      text(&InsertionContext::fieldLabel),
      text(&InsertionContext::fieldPlaceholder),
      text(&InsertionContext::nearbyText),
      text(&InsertionContext::windowTitle),
  };
  constexpr std::array<double, kSourceCount> kWeights = {3, 2, 1, 1};
  for (std::size_t index = 0; index < kSourceCount; ++index) {
    const std::string normalizedText = TextNormalizer::normalize(texts[index]);
    sources_[index] = Source{' ' + normalizedText + ' ', kWeights[index]};
    for (std::string& word : TextNormalizer::tokens(normalizedText)) {
      sourcesOfWord_[std::move(word)] |= SourceSet{1} << index;
    }
  }
  for (const auto& [word, sources] : sourcesOfWord_) {
    if (!words_.empty()) {
      words_ += ' ';
    }
    // Read before the word is appended, words_.size() is its start: "ab" and "cde" become "ab cde"
    // with starts 0 and 3. The starts therefore rise, as the binary search below requires.
    wordList_.push_back(
        Word{words_.size(), word.size(), normalized::characterCount(word), sources});
    words_ += word;
    for (std::size_t index = 0; index + 1 < word.size(); ++index) {
      bytePairs_.set(bytePair(word, index));
    }
  }
}

double ContextMatcher::score(const MatchTerm& term) const {
  double score = 0;
  if (contains(term.text, " ")) {
    const std::string padded = ' ' + term.text + ' ';
    for (const Source& source : sources_) {
      score += source.weight * (contains(source.padded, padded) ? kWholeMatch : 0);
    }
    return score;
  }
  if (!mayHave(term.text)) {
    return score;
  }
  const auto found = sourcesOfWord_.find(term.text);
  const SourceSet whole = found == sourcesOfWord_.end() ? 0 : found->second;
  const SourceSet partial =
      term.characters >= kShortestPartialWord ? sourcesWithLongerWordContaining(term) : 0;
  for (std::size_t index = 0; index < kSourceCount; ++index) {
    const SourceSet bit = SourceSet{1} << index;
    // A whole match outranks a partial one in the same text. For "mail", a label with "mail" and a
    // window title with "mailbox" give 3 × 1 + 1 × 0.5 = 3.5.
    const double value = (whole & bit) != 0     ? kWholeMatch
                         : (partial & bit) != 0 ? kPartialMatch
                                                : 0;
    score += sources_[index].weight * value;
  }
  return score;
}

// True is no proof: "abc" passes when the words are "xab" and "bcy". A term of one byte has no
// pair and passes too.
bool ContextMatcher::mayHave(std::string_view word) const {
  for (std::size_t index = 0; index + 1 < word.size(); ++index) {
    if (!bytePairs_.test(bytePair(word, index))) {
      return false;
    }
  }
  return true;
}

// A word without blanks found in words_ lies inside one word; after a find the search
// goes on at the next word.
ContextMatcher::SourceSet ContextMatcher::sourcesWithLongerWordContaining(
    const MatchTerm& term) const {
  SourceSet sources = 0;
  for (std::size_t at = words_.find(term.text); at != std::string::npos;) {
    // upper_bound gives the first word starting after the hit, so the one before it holds the hit.
    // The first word starts at 0, so there is one to step back to.
    const auto word = std::prev(std::upper_bound(
        wordList_.begin(), wordList_.end(), at,
        [](std::size_t offset, const Word& candidate) { return offset < candidate.start; }));
    if (word->size > term.text.size() && word->characters > term.characters) {
      sources |= word->sources;
    }
    // Past the last word this offset lies beyond the end of words_, where find returns npos and
    // the loop ends.
    at = words_.find(term.text, word->start + word->size + 1);
  }
  return sources;
}

}  // namespace textorra
