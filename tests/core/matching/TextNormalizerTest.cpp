/*
 * Checks how text is reduced to a form for comparing: lower case, accents gone, width variants
 * unified, and runs of punctuation, symbols and blanks turned into single spaces with none at the
 * ends. A table fixes single results, two more tests compare the function with itself, and the
 * last covers splitting the same reduced form into words.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/matching/TextNormalizer.h"
#include "core/text/Unicode.h"

namespace textorra {
namespace {

struct NormalizeCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(TextNormalizerTest, Normalize) {
  const std::vector<NormalizeCase> cases = {
      {"punctuation and blanks", "  Steuer-Nr.:  (privat) ", "steuer nr privat"},
      {"umlaut to base vowel", "Überweisung", "uberweisung"},
      {"decomposed umlaut", "U\u0308berweisung", "uberweisung"},
      {"accents", "Café Crème", "cafe creme"},
      {"full width", "ＡＢＣ１２", "abc12"},
      {"half width katakana", "ｶﾀｶﾅ", "カタカナ"},
      {"ideographic space is a blank", "ａ\u3000ｂ", "a b"},
      {"only punctuation", "!!!", ""},
      {"empty", "", ""},
      {"line break and tab", "Konto\nNummer\tIBAN", "konto nummer iban"},
      {"fractions and superscripts are digits", "½ m²", "½ m²"},
      {"sharp s", "STRASSE Straße", "strasse strasse"},
      {"emoji and symbols", "Adresse 🏠 € #1", "adresse 1"},
      {"non-breaking space", "a\u00A0b", "a b"},
      {"Greek and Cyrillic letters stay", "ΑΒΓ Жук", "αβγ жук"},
      {"ASCII digits and case", "IBAN DE12 3456", "iban de12 3456"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(TextNormalizer::normalize(testCase.input), testCase.expected) << testCase.name;
  }
}

TEST(TextNormalizerTest, NormalizingTwiceChangesNothing) {
  // A second pass must find nothing left to fold. The last sample mixes a decomposed and a
  // precomposed é, and both end as e.
  for (const char* text :
       {"  Steuer-Nr.:  (privat) ", "Größe ＡＢＣ", "ｶﾀｶﾅ ½", "e\u0301t\u00E9"}) {
    const std::string once = TextNormalizer::normalize(text);
    EXPECT_EQ(TextNormalizer::normalize(once), once) << text;
  }
}

// Text whose every code point stands alone is folded code point by code point; any other
// text goes through the normalisers as a whole. Both roads must agree. A word ending in a
// spacing mark, which is kept, sends the same text the second way.
TEST(TextNormalizerTest, FoldingCodePointByCodePointAgreesWithWholeText) {
  std::vector<char32_t> samples;
  // The range ends before the CJK ideographs that start at U+3400; the next loop adds the half and
  // full width forms.
  for (char32_t codePoint = 0; codePoint < 0x3400; ++codePoint) {
    samples.push_back(codePoint);
  }
  for (char32_t codePoint = 0xFF00; codePoint < 0xFFF0; ++codePoint) {
    samples.push_back(codePoint);
  }
  for (const char32_t codePoint : {U'\U0001F600', U'\U0001D400', U'\U00010400', U'\U0001F1E9'}) {
    samples.push_back(codePoint);
  }
  for (const char32_t codePoint : samples) {
    // Letters on both sides keep a blank from being trimmed and give a combining mark a base:
    // U+0020 gives "x y", U+0308 gives "xy".
    std::string text = "x";
    text::appendUtf8(text, codePoint);
    text += "y";
    EXPECT_EQ(TextNormalizer::normalize(text + " a\u0903"),
              TextNormalizer::normalize(text) + " a\u0903")
        << "U+" << std::hex << static_cast<unsigned>(codePoint);
  }
}

TEST(TextNormalizerTest, Tokens) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(TextNormalizer::tokens("IBAN / BIC"), (Words{"iban", "bic"}));
  // Repeated words stay, in the order of the text.
  EXPECT_EQ(TextNormalizer::tokens("a a"), (Words{"a", "a"}));
  EXPECT_EQ(TextNormalizer::tokens(""), Words{});
  // Text without a letter or digit gives no tokens, rather than one empty token.
  EXPECT_EQ(TextNormalizer::tokens(" ,; "), Words{});
  EXPECT_EQ(TextNormalizer::tokens("Straße Nr. 5"), (Words{"strasse", "nr", "5"}));
}

}  // namespace
}  // namespace textorra
