/*
 * Keeps a list of snippets prepared for ranking and search, and on each update prepares only the
 * entries that are new or changed. Terms, search texts and groups are held in flat arrays for the
 * whole list, with each entry's share found by its position. update() builds the new arrays beside
 * the old ones, swaps them in together, then tidies the term numbers and rebuilds the lookups by
 * group and id, which read the new entries. Rows handed out earlier keep the entry list they came
 * from.
 */
#include "core/matching/SnippetIndex.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace textorra {

SnippetIndex::SnippetIndex(const std::vector<Snippet>& snippets) {
  update(snippets);
}

void SnippetIndex::update(const std::vector<Snippet>& snippets) {
  // An unchanged list costs one comparison and leaves positions, term numbers and entries as they
  // are.
  if (holds(snippets)) {
    return;
  }
  // The members must stay untouched during the loop, because reused entries are looked up and
  // copied out of them.
  std::vector<Entry> entries;
  std::vector<std::uint32_t> termNumbers;
  std::vector<std::size_t> firstTermNumber;
  std::string searchTexts;
  std::vector<TextSpan> searchTextSpans;
  entries.reserve(snippets.size());
  termNumbers.reserve(termNumbers_.size());
  firstTermNumber.reserve(snippets.size() + 1);
  searchTexts.reserve(searchTexts_.size());
  searchTextSpans.reserve(snippets.size());
  for (std::size_t position = 0; position < snippets.size(); ++position) {
    firstTermNumber.push_back(termNumbers.size());
    if (const auto previous = previousPosition(position, snippets[position])) {
      // Reuse copies a pointer, term numbers and text, and normalises nothing. The numbers remain
      // valid because terms_ is only added to until the loop is over.
      entries.push_back((*entries_)[*previous]);
      const std::span<const std::uint32_t> kept = this->termNumbers(*previous);
      termNumbers.insert(termNumbers.end(), kept.begin(), kept.end());
      appendSearchText(searchText(*previous), searchTexts, searchTextSpans);
    } else {
      entries.push_back(std::make_shared<const PreparedSnippet>(snippets[position]));
      // Only the index keeps what normalising gave: the terms as numbers, the texts in
      // searchTexts_.
      const NormalizedTexts texts = NormalizedTexts::of(snippets[position]);
      for (const MatchTerm& term : matchTermsOf(texts)) {
        termNumbers.push_back(terms_.number(term));
      }
      appendSearchText(texts.view(), searchTexts, searchTextSpans);
    }
  }
  // The closing value gives the last entry an end as well: entries with 2, 0 and 3 terms yield 0,
  // 2, 2, 5, and each one's terms run from its value up to the next.
  firstTermNumber.push_back(termNumbers.size());
  // A new list replaces the old one instead of changing it, since rows from shared() may still
  // point into the old.
  entries_ = std::make_shared<const std::vector<Entry>>(std::move(entries));
  termNumbers_ = std::move(termNumbers);
  firstTermNumber_ = std::move(firstTermNumber);
  searchTexts_ = std::move(searchTexts);
  searchTextSpans_ = std::move(searchTextSpans);
  if (mostTermsUnused()) {
    renumberTerms();
  }
  indexGroupsAndIDs();
}

std::shared_ptr<const Snippet> SnippetIndex::shared(std::size_t position) const {
  // The pointer leads to one snippet but shares ownership of the whole list, so a single row kept
  // after an update keeps all former entries alive. The position must be below size().
  return {entries_, &(*entries_)[position]->snippet()};
}

bool SnippetIndex::holds(const std::vector<Snippet>& snippets) const {
  return std::equal(
      entries_->begin(), entries_->end(), snippets.begin(), snippets.end(),
      [](const Entry& entry, const Snippet& snippet) { return entry->snippet() == snippet; });
}

// Looks first at the same place (an unchanged list), then under the id (entries added,
// removed or moved).
std::optional<std::size_t> SnippetIndex::previousPosition(std::size_t position,
                                                          const Snippet& snippet) const {
  if (position < size() && (*entries_)[position]->snippet() == snippet) {
    return position;
  }
  std::optional<std::size_t> found;
  // The id alone is not enough: an edited snippet keeps its id but differs in content and has to
  // be prepared again. Among duplicates the first equal entry wins.
  forEachPosition(snippet.id, [&](std::size_t candidate) {
    if (!found && (*entries_)[candidate]->snippet() == snippet) {
      found = candidate;
    }
  });
  return found;
}

// Terms of edited or removed entries keep their numbers; once they are the majority, the
// ranking would score more of them than of the terms in use.
bool SnippetIndex::mostTermsUnused() const {
  std::vector<bool> used(terms_.size());
  std::size_t usedCount = 0;
  for (const std::uint32_t number : termNumbers_) {
    if (!used[number]) {
      used[number] = true;
      ++usedCount;
    }
  }
  // With 2 terms in use, 4 in all are still tolerated and 5 lead to renumbering.
  return terms_.size() > 2 * usedCount;
}

// Only terms that some entry uses are carried over. Each number is replaced in place, so the count
// per entry, and with it firstTermNumber_, stays right.
void SnippetIndex::renumberTerms() {
  TermNumbering renumbered;
  for (std::uint32_t& number : termNumbers_) {
    number = renumbered.number(terms_[number]);
  }
  terms_ = std::move(renumbered);
}

void SnippetIndex::indexGroupsAndIDs() {
  groupIDs_.clear();
  groupNumbers_.clear();
  positionsByID_.clear();
  groupNumbers_.reserve(size());
  positionsByID_.reserve(size());

  std::unordered_map<std::string_view, std::uint32_t> groupNumberOf;
  for (std::size_t position = 0; position < size(); ++position) {
    const PreparedSnippet& entry = (*this)[position];
    const std::optional<std::string>& group = entry.snippet().group;
    if (group) {
      // Groups are numbered as they first appear: entries in groups a, b, a get 0, 1, 0, and
      // groupIDs_ holds a, b.
      const auto [found, added] =
          groupNumberOf.try_emplace(*group, static_cast<std::uint32_t>(groupIDs_.size()));
      if (added) {
        groupIDs_.push_back(*group);
      }
      groupNumbers_.push_back(found->second);
    } else {
      groupNumbers_.push_back(kNoGroup);
    }
    positionsByID_.emplace_back(entry.snippet().id, position);
  }
  // Duplicate ids are kept, one item per position; sorting puts them side by side.
  std::sort(positionsByID_.begin(), positionsByID_.end());
}

std::size_t SnippetIndex::positionAt(std::size_t offset) const {
  // Finds the first entry that starts after the offset and steps back by one: with starts 0, 12
  // and 30, offset 12 belongs to position 1. An empty list gives 0.
  const auto after = std::upper_bound(
      searchTextSpans_.begin(), searchTextSpans_.end(), offset,
      [](std::size_t wanted, const TextSpan& span) { return wanted < span.start; });
  return after == searchTextSpans_.begin()
             ? 0
             : static_cast<std::size_t>(after - searchTextSpans_.begin()) - 1;
}

void SnippetIndex::appendSearchText(const SearchText& entry, std::string& texts,
                                    std::vector<TextSpan>& spans) {
  const auto offset = [&texts] { return static_cast<std::uint32_t>(texts.size()); };
  // The parts follow one another without separators, so only the span tells them apart. A title of
  // 3 bytes and tags of 5 appended at 100 give 100, 103 and 108, and without a hint hintEnd is 108
  // too.
  TextSpan span{};
  span.start = offset();
  texts += entry.title;
  span.titleEnd = offset();
  texts += entry.tags;
  span.tagsEnd = offset();
  if (entry.hint) {
    texts += *entry.hint;
  }
  span.hintEnd = offset();
  // Tells an empty hint from an absent one, which the equal offsets cannot.
  span.hasHint = entry.hint.has_value();
  span.titleIsAscii = entry.titleIsAscii;
  spans.push_back(span);
}

}  // namespace textorra
