#include "core/matching/PreparedSnippet.h"

#include <set>
#include <string_view>

#include "core/matching/NormalizedText.h"

namespace textorra {
namespace {

constexpr std::size_t kShortestTerm = 2;

// Each piece of `text` between separators, empty pieces left out.
void insertPieces(std::set<std::string>& pieces, std::string_view text, char separator) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    if (end > start) {
      pieces.emplace(text.substr(start, end - start));
    }
    start = end + 1;
  }
}

// The words of the title (which blanks separate) and the whole tags (which line breaks
// separate); an empty tag is too short to be a term anyway.
}  // namespace

std::vector<MatchTerm> matchTermsOf(const NormalizedTexts& texts) {
  std::set<std::string> pieces;
  insertPieces(pieces, texts.title, ' ');
  insertPieces(pieces, texts.tags, '\n');
  std::vector<MatchTerm> terms;
  terms.reserve(pieces.size());
  for (const std::string& text : pieces) {
    const std::size_t characters = normalized::characterCount(text);
    if (characters >= kShortestTerm) {
      terms.push_back(MatchTerm{text, characters});
    }
  }
  return terms;
}

}  // namespace textorra
