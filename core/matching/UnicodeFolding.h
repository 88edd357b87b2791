#pragma once

// Folding steps shared by the text normaliser and the identifier generator.

#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace textorra::folding {

icu::UnicodeString fromUtf8(std::string_view utf8);
std::string toUtf8(const icu::UnicodeString& text);

// Full-width and half-width forms become their ordinary forms ("Ａ" → "A", "ｶ" → "カ");
// other compatibility characters such as "½" or "²" stay.
icu::UnicodeString foldWidth(const icu::UnicodeString& text);

// Removes accents and other non-spacing marks ("é" → "e", "Ä" → "A") and returns the
// text composed again.
icu::UnicodeString foldDiacritics(const icu::UnicodeString& text);

// Case folding as German needs it: upper case becomes lower case, "ß" becomes "ss".
icu::UnicodeString foldCase(const icu::UnicodeString& text);

// Lower-casing without a locale's special rules.
icu::UnicodeString lowercase(const icu::UnicodeString& text);

// Letter or digit in the normaliser's sense: Alphabetic, or any Unicode numeric type.
bool isLetterOrDigit(char32_t codePoint);

}  // namespace textorra::folding
