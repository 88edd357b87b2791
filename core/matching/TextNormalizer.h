#pragma once

// Brings free text (labels, placeholders, titles, tags, queries) into one comparable form:
// case, diacritics and full/half-width forms folded, every character that is neither a
// letter nor a digit turned into a blank, and the words joined by single blanks.

#include <string>
#include <string_view>
#include <vector>

namespace textorra::TextNormalizer {

// "  Steuer-Nr.:  (privat) " → "steuer nr privat"; "Überweisung" → "uberweisung".
std::string normalize(std::string_view text);

// The words of normalize(text), in order, duplicates kept.
std::vector<std::string> tokens(std::string_view text);

}  // namespace textorra::TextNormalizer
