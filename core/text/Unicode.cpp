/*
 * Checks, decodes, splits and trims UTF-8 text on top of ICU. Code point work steps through the
 * bytes with ICU's macros, which report ill-formed input as a negative value; cluster work slices
 * the text at the offsets GraphemeBoundaries gives. Functions returning views point into the
 * caller's text, which must outlive them.
 */
#include "core/text/Unicode.h"

#include <cstdint>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/text/GraphemeBoundaries.h"

namespace textorra::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Calls `visit(codePoint, begin, end)` for each code point of `bytes`; ill-formed
// sequences arrive as a negative code point.
template <typename Visitor>
void forEachCodePoint(std::string_view bytes, Visitor&& visit) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t begin = offset;
    UChar32 codePoint = 0;
    // Moves offset forward by at least one byte even on ill-formed input, so the loop ends.
    U8_NEXT(data, offset, length, codePoint);
    visit(codePoint, static_cast<std::size_t>(begin), static_cast<std::size_t>(offset));
  }
}

// Byte offsets of every grapheme boundary of `utf8`, starting with 0 and ending with its
// size.
std::vector<std::size_t> graphemeBoundaries(std::string_view utf8) {
  return GraphemeBoundaries(utf8).all();
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t offset = 0;
  while (offset < length) {
    // Most text is ASCII: eight bytes at a time while no byte has its high bit set.
    if (length - offset >= 8) {
      std::uint64_t word = 0;
      // memcpy reads eight bytes from any alignment. Byte order does not matter, since the mask
      // tests the same bit in each byte.
      std::memcpy(&word, data + offset, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        offset += 8;
        continue;
      }
    }
    UChar32 codePoint = 0;
    // Consumes one whole code point, so the next word never starts inside a sequence. In
    // "abcdefgä" the first byte of ä sits at offset 7 and fails the mask; seven single steps
    // follow, then ä is read with both its bytes.
    U8_NEXT(data, offset, length, codePoint);
    if (codePoint < 0) {
      return false;
    }
  }
  return true;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, U8_MAX_LENGTH,
            static_cast<UChar32>(codePoint), error);
  if (error) {
    // Surrogates and values above 0x10FFFF end up here. The replacement itself can be encoded, so
    // the recursion goes one level deep.
    appendUtf8(out, kReplacement);
    return;
  }
  out.append(buffer, static_cast<std::size_t>(length));
}

std::string decodeUtf8Lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  forEachCodePoint(bytes, [&](UChar32 codePoint, std::size_t begin, std::size_t end) {
    if (codePoint < 0) {
      // The replacement takes three bytes, so the output can outgrow the reserved size when single
      // bad bytes are replaced.
      appendUtf8(out, kReplacement);
    } else {
      out.append(bytes.substr(begin, end - begin));
    }
  });
  return out;
}

std::u32string codePoints(std::string_view utf8) {
  std::u32string out;
  // An upper bound, as each code point takes at least one byte.
  out.reserve(utf8.size());
  forEachCodePoint(utf8, [&](UChar32 codePoint, std::size_t, std::size_t) {
    out.push_back(codePoint < 0 ? kReplacement : static_cast<char32_t>(codePoint));
  });
  return out;
}

std::vector<std::string_view> graphemeClusters(std::string_view utf8) {
  const std::vector<std::size_t> boundaries = graphemeBoundaries(utf8);
  std::vector<std::string_view> clusters;
  // There is one cluster fewer than boundaries. Empty text still has the boundary 0, so the
  // subtraction gives 0 and does not wrap.
  clusters.reserve(boundaries.size() - 1);
  for (std::size_t i = 1; i < boundaries.size(); ++i) {
    clusters.push_back(utf8.substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
  }
  return clusters;
}

std::size_t graphemeCount(std::string_view utf8) {
  return graphemeBoundaries(utf8).size() - 1;
}

std::string_view firstGraphemes(std::string_view utf8, std::size_t count) {
  const std::vector<std::size_t> boundaries = graphemeBoundaries(utf8);
  if (count + 1 >= boundaries.size()) {
    return utf8;
  }
  // For "abc" the boundaries are 0, 1, 2, 3; a count of 2 cuts at offset 2 and gives "ab".
  return utf8.substr(0, boundaries[count]);
}

std::string_view lastGraphemes(std::string_view utf8, std::size_t count) {
  const std::vector<std::size_t> boundaries = graphemeBoundaries(utf8);
  if (count + 1 >= boundaries.size()) {
    return utf8;
  }
  // Counts back from the final boundary: for "abc" and a count of 2 the index is 4 - 1 - 2 = 1,
  // which gives "bc". A count of 0 picks the text's size and gives an empty view.
  return utf8.substr(boundaries[boundaries.size() - 1 - count]);
}

bool isWhitespace(char32_t codePoint) {
  return u_isUWhiteSpace(static_cast<UChar32>(codePoint)) != 0;
}

namespace {

// `utf8` without the code points at both ends for which `drop` holds. Only the ends are
// looked at, so a long text costs no more than a short one.
template <typename Predicate>
std::string_view trimIf(std::string_view utf8, Predicate drop) {
  const auto* data = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  // Ill-formed bytes are never dropped, so trimming stops at them and the predicate sees only real
  // code points.
  const auto dropped = [&](UChar32 codePoint) { return codePoint >= 0 && drop(codePoint); };
  int32_t first = 0;
  while (first < length) {
    int32_t next = first;
    UChar32 codePoint = 0;
    U8_NEXT(data, next, length, codePoint);
    if (!dropped(codePoint)) {
      break;
    }
    first = next;
  }
  int32_t last = length;
  // Text that is dropped entirely has first at length already, so this loop is skipped and the
  // result is empty.
  while (last > first) {
    int32_t previous = last;
    UChar32 codePoint = 0;
    // Steps back no further than first, so the two ends cannot cross.
    U8_PREV(data, first, previous, codePoint);
    if (!dropped(codePoint)) {
      break;
    }
    last = previous;
  }
  return utf8.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first));
}

}  // namespace

std::string_view trimWhitespace(std::string_view utf8) {
  return trimIf(utf8, [](UChar32 c) { return isWhitespace(static_cast<char32_t>(c)); });
}

std::string_view trimBlanks(std::string_view utf8) {
  // Unlike trimWhitespace(), this keeps line breaks: "\ta\n" becomes "a\n" here and "a" there.
  return trimIf(utf8, [](UChar32 c) { return u_isblank(c) != 0; });
}

std::string removeWhitespace(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  forEachCodePoint(utf8, [&](UChar32 codePoint, std::size_t begin, std::size_t end) {
    if (codePoint >= 0 && isWhitespace(static_cast<char32_t>(codePoint))) {
      return;
    }
    // Ill-formed bytes are copied unchanged, not replaced as in decodeUtf8Lossy().
    out.append(utf8.substr(begin, end - begin));
  });
  return out;
}

}  // namespace textorra::text
