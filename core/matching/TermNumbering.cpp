#include "core/matching/TermNumbering.h"

namespace textorra {

TermNumbering::TermNumbering(const TermNumbering& other) {
  *this = other;
}

TermNumbering& TermNumbering::operator=(const TermNumbering& other) {
  if (this != &other) {
    clear();
    for (const MatchTerm& term : other.terms_) {
      number(term);
    }
  }
  return *this;
}

std::uint32_t TermNumbering::number(const MatchTerm& term) {
  if (const auto found = numbers_.find(term.text); found != numbers_.end()) {
    return found->second;
  }
  const auto next = static_cast<std::uint32_t>(terms_.size());
  terms_.push_back(term);
  numbers_.emplace(terms_.back().text, next);
  return next;
}

void TermNumbering::clear() {
  numbers_.clear();
  terms_.clear();
}

}  // namespace textorra
