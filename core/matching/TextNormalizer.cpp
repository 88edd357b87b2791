#include "core/matching/TextNormalizer.h"

#include <algorithm>

#include <unicode/utf8.h>

#include "core/matching/UnicodeFolding.h"
#include "core/text/Unicode.h"

namespace textorra::TextNormalizer {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool isAsciiLetterOrDigit(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9');
}

char asciiLower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

char32_t firstCodePoint(std::string_view cluster) {
  if (cluster.empty()) {
    return U' ';
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(cluster.data());
  const auto length = static_cast<int32_t>(cluster.size());
  int32_t offset = 0;
  UChar32 codePoint = 0;
  U8_NEXT(bytes, offset, length, codePoint);
  return codePoint < 0 ? U'\uFFFD' : static_cast<char32_t>(codePoint);
}

// Appends a word boundary unless the output is empty or already ends in one.
void appendBlank(std::string& out) {
  if (!out.empty() && out.back() != ' ') {
    out += ' ';
  }
}

void dropTrailingBlank(std::string& out) {
  if (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
}

// The ranker normalises every entry on every keystroke, and most of that text is ASCII,
// where every byte is its own character and folding is plain lower-casing.
std::string normalizeAscii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    if (isAsciiLetterOrDigit(byte)) {
      out += asciiLower(byte);
    } else {
      appendBlank(out);
    }
  }
  dropTrailingBlank(out);
  return out;
}

}  // namespace

std::string normalize(std::string_view text) {
  if (isAscii(text)) {
    return normalizeAscii(text);
  }
  const std::string folded = folding::toUtf8(
      folding::foldDiacritics(folding::foldCase(folding::foldWidth(folding::fromUtf8(text)))));
  std::string out;
  out.reserve(folded.size());
  for (const std::string_view cluster : text::graphemeClusters(folded)) {
    if (folding::isLetterOrDigit(firstCodePoint(cluster))) {
      out += cluster;
    } else {
      appendBlank(out);
    }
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
