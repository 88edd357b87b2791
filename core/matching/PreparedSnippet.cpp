#include "core/matching/PreparedSnippet.h"

#include <set>
#include <string_view>
#include <utility>

#include "core/matching/NormalizedText.h"
#include "core/matching/TextNormalizer.h"

namespace textorra {
namespace {

constexpr std::size_t kShortestTerm = 2;

// The words of normalised text, which separates them by single blanks.
void insertWords(std::set<std::string>& words, std::string_view normalized) {
  std::size_t start = 0;
  while (start < normalized.size()) {
    std::size_t end = normalized.find(' ', start);
    if (end == std::string_view::npos) {
      end = normalized.size();
    }
    words.emplace(normalized.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<MatchTerm> termsOf(std::string_view title, const std::vector<std::string>& tags) {
  std::set<std::string> texts;
  insertWords(texts, title);
  texts.insert(tags.begin(), tags.end());
  std::vector<MatchTerm> terms;
  terms.reserve(texts.size());
  for (const std::string& text : texts) {
    const std::size_t characters = normalized::characterCount(text);
    if (characters >= kShortestTerm) {
      terms.push_back(MatchTerm{text, characters});
    }
  }
  return terms;
}

}  // namespace

PreparedSnippet::PreparedSnippet(Snippet snippet)
    : snippet_(std::move(snippet)), title_(TextNormalizer::normalize(snippet_.title)) {
  tags_.reserve(snippet_.tags.size());
  for (const std::string& tag : snippet_.tags) {
    tags_.push_back(TextNormalizer::normalize(tag));
  }
  if (snippet_.hint) {
    hint_ = TextNormalizer::normalize(*snippet_.hint);
  }
  terms_ = termsOf(title_, tags_);
}

}  // namespace textorra
