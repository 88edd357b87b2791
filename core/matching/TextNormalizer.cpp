#include "core/matching/TextNormalizer.h"

#include <array>
#include <optional>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/matching/UnicodeFolding.h"
#include "core/text/Unicode.h"

namespace textorra::TextNormalizer {
namespace {

char32_t firstCodePoint(std::string_view cluster) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(cluster.data());
  const auto length = static_cast<int32_t>(cluster.size());
  int32_t offset = 0;
  UChar32 codePoint = 0;
  U8_NEXT(bytes, offset, length, codePoint);
  return codePoint < 0 ? U'\uFFFD' : static_cast<char32_t>(codePoint);
}

std::string folded(std::string_view text) {
  return folding::toUtf8(
      folding::foldDiacritics(folding::foldCase(folding::foldWidth(folding::fromUtf8(text)))));
}

// The characters of folded text that are letters or digits stay; each other one is a
// blank (" "), not yet collapsed.
std::string keptOrBlank(std::string_view foldedText) {
  std::string out;
  for (const std::string_view cluster : text::graphemeClusters(foldedText)) {
    if (folding::isLetterOrDigit(firstCodePoint(cluster))) {
      out += cluster;
    } else {
      out += ' ';
    }
  }
  return out;
}

// Appends `piece`, collapsing blanks and dropping leading ones.
void appendCollapsed(std::string& out, std::string_view piece) {
  for (const char byte : piece) {
    if (byte != ' ') {
      out += byte;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
}

void dropTrailingBlank(std::string& out) {
  if (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
}

// A code point "stands alone" when it never joins its neighbours into one character
// (no combining mark, joiner, Hangul jamo, regional indicator or prepended sign).
bool standsAlone(UChar32 codePoint) {
  switch (u_getIntPropertyValue(codePoint, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_CR:
    case U_GCB_LF:
      return true;
    default:
      return false;
  }
}

// The normalised form of one code point, as keptOrBlank() gives it, when the code point
// and everything it folds to stand alone: then text made only of such code points folds
// code point by code point, without ICU's normalisers and break iterator.
std::optional<std::string> foldAlone(char32_t codePoint) {
  if (!standsAlone(static_cast<UChar32>(codePoint))) {
    return std::nullopt;
  }
  std::string character;
  text::appendUtf8(character, codePoint);
  const std::string result = folded(character);
  for (const char32_t foldedCodePoint : text::codePoints(result)) {
    if (!standsAlone(static_cast<UChar32>(foldedCodePoint))) {
      return std::nullopt;
    }
  }
  return keptOrBlank(result);
}

// Latin letters, digits and punctuation: nearly all text the ranker folds on every
// keystroke.
constexpr char32_t kTableEnd = 0x0250;
// Other code points are remembered per thread as they turn up, up to this many.
constexpr std::size_t kMostRemembered = 4096;

const std::string* foldedAlone(char32_t codePoint) {
  static const std::array<std::optional<std::string>, kTableEnd> table = [] {
    std::array<std::optional<std::string>, kTableEnd> entries;
    for (char32_t index = 0; index < kTableEnd; ++index) {
      entries[index] = foldAlone(index);
    }
    return entries;
  }();
  if (codePoint < kTableEnd) {
    return table[codePoint] ? &*table[codePoint] : nullptr;
  }
  thread_local std::unordered_map<char32_t, std::optional<std::string>> remembered;
  auto found = remembered.find(codePoint);
  if (found == remembered.end()) {
    if (remembered.size() >= kMostRemembered) {
      return nullptr;
    }
    found = remembered.emplace(codePoint, foldAlone(codePoint)).first;
  }
  return found->second ? &*found->second : nullptr;
}

// The folded pieces of `text`, one per code point, when every code point stands alone.
std::optional<std::vector<const std::string*>> piecesAlone(std::string_view text) {
  std::vector<const std::string*> pieces;
  pieces.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 codePoint = 0;
    U8_NEXT(bytes, offset, length, codePoint);
    const std::string* piece =
        codePoint < 0 ? nullptr : foldedAlone(static_cast<char32_t>(codePoint));
    if (piece == nullptr) {
      return std::nullopt;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace

std::string normalize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (const auto pieces = piecesAlone(text)) {
    for (const std::string* piece : *pieces) {
      appendCollapsed(out, *piece);
    }
  } else {
    appendCollapsed(out, keptOrBlank(folded(text)));
  }
  dropTrailingBlank(out);
  return out;
}

std::vector<std::string> tokens(std::string_view text) {
  const std::string normalized = normalize(text);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < normalized.size()) {
    std::size_t end = normalized.find(' ', start);
    if (end == std::string::npos) {
      end = normalized.size();
    }
    words.emplace_back(normalized, start, end - start);
    start = end + 1;
  }
  return words;
}

}  // namespace textorra::TextNormalizer
