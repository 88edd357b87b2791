#include "core/matching/SnippetIndex.h"

#include <algorithm>
#include <utility>

#include "core/matching/NormalizedText.h"

namespace textorra {

SnippetIndex::SnippetIndex(const std::vector<Snippet>& snippets) {
  update(snippets);
}

void SnippetIndex::update(const std::vector<Snippet>& snippets) {
  if (holds(snippets)) {
    return;
  }
  std::vector<Entry> entries;
  entries.reserve(snippets.size());
  for (std::size_t position = 0; position < snippets.size(); ++position) {
    Entry entry = reusable(position, snippets[position]);
    entries.push_back(entry ? std::move(entry)
                            : std::make_shared<const PreparedSnippet>(snippets[position]));
  }
  entries_ = std::move(entries);
  number();
}

std::shared_ptr<const Snippet> SnippetIndex::shared(std::size_t position) const {
  const Entry& entry = entries_[position];
  return {entry, &entry->snippet()};
}

bool SnippetIndex::holds(const std::vector<Snippet>& snippets) const {
  return std::equal(
      entries_.begin(), entries_.end(), snippets.begin(), snippets.end(),
      [](const Entry& entry, const Snippet& snippet) { return entry->snippet() == snippet; });
}

// Looks first at the same place (an unchanged list), then under the id (entries added,
// removed or moved).
SnippetIndex::Entry SnippetIndex::reusable(std::size_t position, const Snippet& snippet) const {
  if (position < entries_.size() && entries_[position]->snippet() == snippet) {
    return entries_[position];
  }
  Entry found;
  forEachPosition(snippet.id, [&](std::size_t candidate) {
    if (!found && entries_[candidate]->snippet() == snippet) {
      found = entries_[candidate];
    }
  });
  return found;
}

void SnippetIndex::number() {
  distinctTerms_.clear();
  termNumbers_.clear();
  firstTermNumber_.clear();
  groupIDs_.clear();
  groupNumbers_.clear();
  positionsByID_.clear();
  searchTexts_.clear();
  searchTextSpans_.clear();
  firstTermNumber_.reserve(entries_.size() + 1);
  groupNumbers_.reserve(entries_.size());
  positionsByID_.reserve(entries_.size());
  searchTextSpans_.reserve(entries_.size());

  std::unordered_map<std::string_view, std::uint32_t> termNumberOf;
  std::unordered_map<std::string_view, std::uint32_t> groupNumberOf;
  for (std::size_t position = 0; position < entries_.size(); ++position) {
    const PreparedSnippet& entry = *entries_[position];
    firstTermNumber_.push_back(static_cast<std::uint32_t>(termNumbers_.size()));
    for (const MatchTerm& term : entry.terms()) {
      const auto [found, added] =
          termNumberOf.try_emplace(term.text, static_cast<std::uint32_t>(distinctTerms_.size()));
      if (added) {
        distinctTerms_.push_back(&term);
      }
      termNumbers_.push_back(found->second);
    }
    const std::optional<std::string>& group = entry.snippet().group;
    if (group) {
      const auto [found, added] =
          groupNumberOf.try_emplace(*group, static_cast<std::uint32_t>(groupIDs_.size()));
      if (added) {
        groupIDs_.push_back(*group);
      }
      groupNumbers_.push_back(found->second);
    } else {
      groupNumbers_.push_back(kNoGroup);
    }
    positionsByID_.emplace(entry.snippet().id, position);
    appendSearchText(entry);
  }
  firstTermNumber_.push_back(static_cast<std::uint32_t>(termNumbers_.size()));
}

void SnippetIndex::appendSearchText(const PreparedSnippet& entry) {
  const NormalizedTexts& texts = entry.texts();
  TextSpan span{};
  span.start = searchTexts_.size();
  searchTexts_ += texts.title;
  span.titleEnd = searchTexts_.size();
  searchTexts_ += texts.tags;
  span.tagsEnd = searchTexts_.size();
  if (texts.hint) {
    searchTexts_ += *texts.hint;
  }
  span.hintEnd = searchTexts_.size();
  span.hasHint = texts.hint.has_value();
  span.titleIsAscii = normalized::isAscii(texts.title);
  searchTextSpans_.push_back(span);
}

}  // namespace textorra
