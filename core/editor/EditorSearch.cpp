/*
 * Narrows a document's entries first by group filter, then by a substring search over normalised
 * text. Group titles are matched once per query, while the other texts come from a cache keyed by
 * snippet address and filled on demand. The cache is trimmed before the search loop starts,
 * because trimming invalidates references into it.
 */
#include "core/editor/EditorSearch.h"

#include <set>

#include "core/matching/TextNormalizer.h"

namespace textorra {

namespace {

// Normalised text never holds a line break, so no match runs from one text into the next.
void appendNormalized(std::string& out, std::string_view text) {
  // No break goes in front of the first text; "a" and then "b" give "a\nb".
  if (!out.empty()) {
    out += '\n';
  }
  out += TextNormalizer::normalize(text);
}

}  // namespace

const std::string& EditorSearch::textsOf(const SnippetRef& snippet) {
  auto found = cache_.find(snippet.get());
  if (found != cache_.end()) {
    return found->second.texts;
  }
  std::string texts;
  appendNormalized(texts, snippet->title);
  appendNormalized(texts, snippet->hint.value_or(""));
  if (snippet->storage != SnippetStorage::keychain) {
    appendNormalized(texts, snippet->value);
  }
  for (const std::string& tag : snippet->tags) {
    appendNormalized(texts, tag);
  }
  // The reference stays valid through later insertions, since rehashing an unordered_map doesn't
  // move its elements, but not past the next trimming.
  return cache_.emplace(snippet.get(), Entry{snippet, std::move(texts)}).first->second.texts;
}

void EditorSearch::forgetReplacedEntries(const EditorDocument& document) {
  // Trimming waits until replaced entries pile up: with 10 snippets it starts at 85 cached entries
  // and leaves at most 10.
  if (cache_.size() <= 2 * document.snippets.size() + 64) {
    return;
  }
  std::unordered_map<const Snippet*, Entry> kept;
  for (const SnippetRef& snippet : document.snippets) {
    auto found = cache_.find(snippet.get());
    if (found != cache_.end()) {
      kept.emplace(found->first, std::move(found->second));
    }
  }
  cache_ = std::move(kept);
}

std::vector<SnippetRef> EditorSearch::visible(const EditorDocument& document,
                                              const GroupFilter& filter, std::string_view query) {
  std::vector<SnippetRef> result;
  const std::string needle = TextNormalizer::normalize(query);
  // A query that normalises to nothing lists everything the filter passes, without building any
  // texts.
  if (needle.empty()) {
    for (const SnippetRef& snippet : document.snippets) {
      if (filter.passes(*snippet)) {
        result.push_back(snippet);
      }
    }
    return result;
  }

  // An entry's group title is the title of the first group with its id.
  std::set<std::string, std::less<>> seenGroups;
  std::set<std::string, std::less<>> matchingGroups;
  for (const SnippetGroup& group : document.groups) {
    // A repeated id is skipped even if its title would match, so only the first title counts.
    if (seenGroups.insert(group.id).second &&
        TextNormalizer::normalize(group.title).find(needle) != std::string::npos) {
      matchingGroups.insert(group.id);
    }
  }

  forgetReplacedEntries(document);
  for (const SnippetRef& snippet : document.snippets) {
    if (!filter.passes(*snippet)) {
      continue;
    }
    // The group is tested first, which spares building texts for an entry that already matches.
    if ((snippet->group && matchingGroups.contains(*snippet->group)) ||
        textsOf(snippet).find(needle) != std::string::npos) {
      result.push_back(snippet);
    }
  }
  return result;
}

}  // namespace textorra
