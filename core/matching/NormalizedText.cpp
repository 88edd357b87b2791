/*
 * Checks for ASCII byte by byte, so that counting characters needs grapheme segmentation only when
 * a byte of 0x80 or above occurs.
 */
#include "core/matching/NormalizedText.h"

#include <algorithm>

#include "core/text/Unicode.h"

namespace textorra::normalized {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

std::size_t characterCount(std::string_view text) {
  return isAscii(text) ? text.size() : text::graphemeCount(text);
}

}  // namespace textorra::normalized
