#pragma once

// Unicode helpers over UTF-8 text. "Characters" in this program are extended grapheme
// clusters (what a user sees as one character); ICU finds their boundaries.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textorra::text {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Decodes `bytes` as UTF-8, replacing each ill-formed sequence with U+FFFD.
std::string decodeUtf8Lossy(std::string_view bytes);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

// The code points of valid UTF-8 text (ill-formed sequences give U+FFFD).
std::u32string codePoints(std::string_view utf8);

// The grapheme clusters of `utf8`, as views into it.
std::vector<std::string_view> graphemeClusters(std::string_view utf8);

std::size_t graphemeCount(std::string_view utf8);

// The first / last `count` grapheme clusters (all of the text when it has fewer).
std::string_view firstGraphemes(std::string_view utf8, std::size_t count);
std::string_view lastGraphemes(std::string_view utf8, std::size_t count);

// Unicode White_Space, which includes the line and paragraph separators and U+00A0.
bool isWhitespace(char32_t codePoint);

// `utf8` without leading and trailing white space (line breaks included).
std::string_view trimWhitespace(std::string_view utf8);

// `utf8` without leading and trailing blanks: the tab and the space separators (U+0020,
// U+00A0, U+3000, …). Line breaks stay.
std::string_view trimBlanks(std::string_view utf8);

// `utf8` with every white-space code point removed.
std::string removeWhitespace(std::string_view utf8);

}  // namespace textorra::text
