/*
 * Numbers terms through an open-addressing hash table over the term list. A lookup walks from the
 * slot its text hashes to until it meets the term or a free slot, where a new term is entered. A
 * number is the term's place in the list, so growing rebuilds only the table.
 */
#include "core/matching/TermNumbering.h"

#include <functional>
#include <string_view>
#include <utility>

namespace textorra {
namespace {

constexpr std::size_t kFewestSlots = 16;

std::size_t slotOf(std::string_view text, std::size_t slotCount) {
  // The mask picks a valid slot only because slot counts are powers of two: 16, then doubled.
  return std::hash<std::string_view>{}(text) & (slotCount - 1);
}

}  // namespace

std::uint32_t TermNumbering::number(const MatchTerm& term) {
  // With 8 terms in 16 slots even a known term triggers growth (2 * 9 > 16); the free slots left
  // over are what ends the probing below.
  if (2 * (terms_.size() + 1) > slots_.size()) {
    grow();
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = slotOf(term.text, slots_.size());
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    if (terms_[slots_[slot] - 1].text == term.text) {
      return slots_[slot] - 1;
    }
  }
  const auto next = static_cast<std::uint32_t>(terms_.size());
  terms_.push_back(term);
  slots_[slot] = next + 1;
  return next;
}

void TermNumbering::grow() {
  std::vector<std::uint32_t> slots(slots_.empty() ? kFewestSlots : 2 * slots_.size());
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t number = 0; number < terms_.size(); ++number) {
    std::size_t slot = slotOf(terms_[number].text, slots.size());
    while (slots[slot] != 0) {
      slot = (slot + 1) & mask;
    }
    slots[slot] = number + 1;
  }
  slots_ = std::move(slots);
}

void TermNumbering::clear() {
  terms_.clear();
  slots_.clear();
}

}  // namespace textorra
