#pragma once

// Measures on text that TextNormalizer has already brought into its form.

#include <cstddef>
#include <string_view>

namespace textorra::normalized {

bool isAscii(std::string_view text);

// The number of characters (grapheme clusters). Normalised text has no line breaks, so in
// ASCII every byte is one character and no break iterator is needed.
std::size_t characterCount(std::string_view text);

}  // namespace textorra::normalized
