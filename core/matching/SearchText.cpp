/*
 * Normalises a snippet's title, tags and hint into strings of their own and offers them as views,
 * which hold only while the NormalizedTexts lives unchanged.
 */
#include "core/matching/SearchText.h"

#include "core/matching/NormalizedText.h"
#include "core/matching/TextNormalizer.h"

namespace textorra {

NormalizedTexts NormalizedTexts::of(const Snippet& snippet) {
  NormalizedTexts texts;
  texts.title = TextNormalizer::normalize(snippet.title);
  for (std::size_t index = 0; index < snippet.tags.size(); ++index) {
    // The separator is added by position, so a tag that normalises to nothing still leaves its
    // line break.
    if (index > 0) {
      texts.tags += '\n';
    }
    texts.tags += TextNormalizer::normalize(snippet.tags[index]);
  }
  if (snippet.hint) {
    texts.hint = TextNormalizer::normalize(*snippet.hint);
  }
  return texts;
}

SearchText NormalizedTexts::view() const {
  return SearchText{title, tags, hint, normalized::isAscii(title)};
}

}  // namespace textorra
