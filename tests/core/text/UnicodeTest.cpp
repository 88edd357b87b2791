/*
 * Checks the text helpers at the three levels they work on: bytes that may not be UTF-8, code
 * points, and grapheme clusters, which are what a reader sees as one character. The samples are
 * chosen so that the levels give different counts, which catches a helper working on the wrong
 * one.
 */
#include <gtest/gtest.h>

#include "core/text/Unicode.h"

namespace textorra::text {
namespace {

struct ClusterCase {
  const char* name;
  std::string text;
  std::size_t clusters;
};

TEST(Unicode, CountsGraphemeClusters) {
  // The family is five code points, three people and two joiners, but one cluster. A carriage
  // return with its line feed is one too, so "a\r\nb" gives 3.
  const ClusterCase cases[] = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"umlauts", "Müß", 3},
      {"combining marks", "e\u0301a\u0308", 2},
      {"family emoji with joiners", "👩‍👩‍👧", 1},
      {"flag", "🇩🇪", 1},
      {"skin tone", "👍🏽x", 2},
      {"crlf", "a\r\nb", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graphemeCount(c.text), c.clusters) << c.name;
  }
}

TEST(Unicode, TakesFirstAndLastClusters) {
  // Four clusters: a, b, the family, and e with its accent. Counts of 4 or more return the whole
  // text, a count of 0 an empty one.
  const std::string text = "ab👩‍👩‍👧e\u0301";
  EXPECT_EQ(firstGraphemes(text, 3), "ab👩‍👩‍👧");
  EXPECT_EQ(lastGraphemes(text, 2), "👩‍👩‍👧e\u0301");
  EXPECT_EQ(lastGraphemes(text, 1), "e\u0301");
  EXPECT_EQ(firstGraphemes(text, 0), "");
  EXPECT_EQ(lastGraphemes(text, 0), "");
  EXPECT_EQ(firstGraphemes(text, 99), text);
  EXPECT_EQ(lastGraphemes(text, 4), text);
  const auto clusters = graphemeClusters("xé👍🏽");
  ASSERT_EQ(clusters.size(), 3u);
  EXPECT_EQ(clusters[2], "👍🏽");
}

TEST(Unicode, TrimsAndRemovesUnicodeWhitespace) {
  EXPECT_EQ(trimWhitespace(" \t\nHallo Welt\u00A0\u2028\u3000"), "Hallo Welt");
  EXPECT_EQ(trimWhitespace("\u2029\u00A0 "), "");
  EXPECT_EQ(trimWhitespace(""), "");
  EXPECT_EQ(trimWhitespace("ä"), "ä");
  // Bytes that are no UTF-8 are never white space, at either end.
  EXPECT_EQ(trimWhitespace(" \xff a \xc3 "), "\xff a \xc3");
  // Unlike trimming, this also takes white space from the middle of the text.
  EXPECT_EQ(removeWhitespace("DE12 3456\u00A07890\u2028X"), "DE1234567890X");
  EXPECT_FALSE(isWhitespace(U'\u200B'));  // a zero-width space is not white space
  EXPECT_TRUE(isWhitespace(U'\u0085'));
  // Blanks are the tab and the space separators; line breaks stay.
  EXPECT_EQ(trimBlanks("\t\u00A0 \nGruß\u3000\r\n \t"), "\nGruß\u3000\r\n");
  EXPECT_EQ(trimBlanks(" \t\u2003"), "");
}

TEST(Unicode, ValidatesAndDecodesUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  // An unfinished but so far valid sequence becomes one replacement character, as with E2 82.
  // Bytes that cannot begin or continue a sequence are replaced one by one: after ED no A0 may
  // follow and after F4 no 90, so those rows give three and four.
  const Case cases[] = {
      {"plain", "Straße", true, "Straße"},
      {"lone continuation byte", "a\x80z", false, "a\uFFFDz"},
      {"overlong slash", "\xC0\xAF", false, "\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"},
      {"truncated sequence at the end", "ok\xE2\x82", false, "ok\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
    EXPECT_EQ(decodeUtf8Lossy(c.bytes), c.lossy) << c.name;
  }
  // Seven bytes, of one, two and four per character, decode to three code points.
  EXPECT_EQ(codePoints("aß😀"), std::u32string(U"aß😀"));
}

}  // namespace
}  // namespace textorra::text
