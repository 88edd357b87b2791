#pragma once

// Gives each distinct match term a number that stays valid from one update of a snippet
// list to the next, so an entry that did not change keeps its numbers and only the terms
// of new entries are looked up. Numbers of terms no longer used stay until clear().

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/matching/PreparedSnippet.h"

namespace textorra {

class TermNumbering {
 public:
  // The term's number; a term seen for the first time gets the next one.
  std::uint32_t number(const MatchTerm& term);

  std::size_t size() const { return terms_.size(); }
  const MatchTerm& operator[](std::uint32_t number) const { return terms_[number]; }

  void clear();

 private:
  void grow();

  std::vector<MatchTerm> terms_;  // by number
  // A hash table of numbers, found by their term's text: each slot holds a number plus
  // one, or 0 when free, and at most half the slots are taken. A list of many entries has
  // about as many terms: a map with a node per term would take three times the memory.
  std::vector<std::uint32_t> slots_;
};

}  // namespace textorra
