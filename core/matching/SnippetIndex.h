#pragma once

// A snippet list prepared for ranking and search, meant to be kept from one use to the
// next: updating it with the same list again does nothing, and an entry that did not
// change keeps its prepared form (its term numbers and search texts) instead of being
// normalised again.
// Besides the entries it numbers what the ranking looks up for every entry, so each
// distinct match term and group is handled once per ranking, not once per entry, and it
// keeps the search texts of all entries one after the other, so a search reads them in
// order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/matching/PreparedSnippet.h"
#include "core/matching/SearchText.h"
#include "core/matching/TermNumbering.h"
#include "core/snippets/Snippet.h"

namespace textorra {

class SnippetIndex {
 public:
  SnippetIndex() = default;
  explicit SnippetIndex(const std::vector<Snippet>& snippets);

  // Makes `snippets` the indexed list. An entry equal to one indexed before (at the same
  // place or under the same id) keeps its prepared form; any other is prepared anew.
  void update(const std::vector<Snippet>& snippets);

  std::size_t size() const { return entries_->size(); }
  bool empty() const { return entries_->empty(); }
  const PreparedSnippet& operator[](std::size_t position) const { return *(*entries_)[position]; }

  // The snippet at `position`, shared instead of copied. All snippets handed out for one
  // list share a single count: copying thousands of rows then touches that one counter
  // rather than one per entry, and the list they came from stays alive as long as they do.
  std::shared_ptr<const Snippet> shared(std::size_t position) const;

  // The numbered match terms (each distinct term once; some may belong to no entry any
  // more) and an entry's terms as their numbers.
  const TermNumbering& terms() const { return terms_; }
  std::span<const std::uint32_t> termNumbers(std::size_t position) const {
    const std::size_t first = firstTermNumber_[position];
    return std::span(termNumbers_).subspan(first, firstTermNumber_[position + 1] - first);
  }

  // Every distinct group id of the list once; an entry's group as a number into it.
  const std::vector<std::string_view>& groupIDs() const { return groupIDs_; }
  std::optional<std::uint32_t> groupNumber(std::size_t position) const {
    const std::uint32_t number = groupNumbers_[position];
    return number == kNoGroup ? std::nullopt : std::optional(number);
  }

  SearchText searchText(std::size_t position) const {
    const TextSpan& span = searchTextSpans_[position];
    const std::string_view all = searchTexts_;
    return SearchText{all.substr(span.start, span.titleEnd - span.start),
                      all.substr(span.titleEnd, span.tagsEnd - span.titleEnd),
                      span.hasHint
                          ? std::optional(all.substr(span.tagsEnd, span.hintEnd - span.tagsEnd))
                          : std::nullopt,
                      span.titleIsAscii};
  }

  // The search texts of all entries one after the other (a scan of one text is faster than
  // one per entry), and the position of the entry whose texts hold the byte at `offset`.
  std::string_view allSearchTexts() const { return searchTexts_; }
  std::size_t positionAt(std::size_t offset) const;
  // Where the search texts of the entry at `position` start in allSearchTexts().
  std::size_t searchTextStart(std::size_t position) const {
    return searchTextSpans_[position].start;
  }

  // Calls `visit` with the position of every entry whose id is `id` (more than one only in
  // a list that repeats an id).
  template <typename Visit>
  void forEachPosition(std::string_view id, Visit&& visit) const {
    for (auto found =
             std::lower_bound(positionsByID_.begin(), positionsByID_.end(), IDPosition{id, 0});
         found != positionsByID_.end() && found->first == id; ++found) {
      visit(found->second);
    }
  }

 private:
  static constexpr std::uint32_t kNoGroup = std::numeric_limits<std::uint32_t>::max();

  using Entry = std::shared_ptr<const PreparedSnippet>;
  using IDPosition = std::pair<std::string_view, std::size_t>;

  // Where an entry's texts stand in searchTexts_. Offsets of 32 bits: a list's texts stay
  // far below 4 GB, and a large list holds one span per entry.
  struct TextSpan {
    std::uint32_t start;
    std::uint32_t titleEnd;  // where the tags start
    std::uint32_t tagsEnd;   // where the hint starts
    std::uint32_t hintEnd;
    bool hasHint;
    bool titleIsAscii;
  };

  bool holds(const std::vector<Snippet>& snippets) const;
  std::optional<std::size_t> previousPosition(std::size_t position, const Snippet& snippet) const;
  bool mostTermsUnused() const;
  void renumberTerms();
  void indexGroupsAndIDs();
  // Appends an entry's search texts to `texts` and where they stand to `spans`.
  static void appendSearchText(const SearchText& entry, std::string& texts,
                               std::vector<TextSpan>& spans);

  std::shared_ptr<const std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
  TermNumbering terms_;
  std::vector<std::uint32_t> termNumbers_;
  std::vector<std::size_t> firstTermNumber_;  // per entry, into termNumbers_; one more at the end
  // The views below point into the entries, which never change or move.
  std::vector<std::string_view> groupIDs_;
  std::vector<std::uint32_t> groupNumbers_;
  // Sorted: the entries' ids, each with its position. Kept in a list rather than a hash
  // map, which would take three times the memory of a large list.
  std::vector<IDPosition> positionsByID_;
  std::string searchTexts_;
  std::vector<TextSpan> searchTextSpans_;
};

}  // namespace textorra
