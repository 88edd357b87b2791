#pragma once

// Gives each distinct match term a number that stays valid from one update of a snippet
// list to the next, so an entry that did not change keeps its numbers and only the terms
// of new entries are looked up. Numbers of terms no longer used stay until clear().

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "core/matching/PreparedSnippet.h"

namespace textorra {

class TermNumbering {
 public:
  TermNumbering() = default;
  // The keys of numbers_ view the terms, which must not move.
  TermNumbering(const TermNumbering& other);
  TermNumbering& operator=(const TermNumbering& other);
  TermNumbering(TermNumbering&&) = default;
  TermNumbering& operator=(TermNumbering&&) = default;

  // The term's number; a term seen for the first time gets the next one.
  std::uint32_t number(const MatchTerm& term);

  std::size_t size() const { return terms_.size(); }
  const MatchTerm& operator[](std::uint32_t number) const { return terms_[number]; }

  void clear();

 private:
  std::deque<MatchTerm> terms_;  // keeps its elements in place as it grows
  std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

}  // namespace textorra
