/*
 * Checks the steps below expansion: splitting a template into literal and token segments, reading
 * a token's raw text into name and argument, and reading a day offset from a date name. Each step
 * takes the form the one before it yields, so splitting keeps blanks and colons, readToken trims
 * the name, and dateOffset accepts no blanks at all.
 */
#include <limits>

#include <gtest/gtest.h>

#include "core/placeholders/PlaceholderEngine.h"
#include "core/placeholders/PlaceholderToken.h"

namespace textorra {
namespace {

using Segment = PlaceholderEngine::Segment;
using placeholders::DateOffset;
using placeholders::Token;

TEST(PlaceholderTokens, SplitsTextIntoLiteralsAndTokens) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Segment> segments;
  };
  // A token runs from the first opening pair to the next closing pair, so "{{{x}}}" gives the
  // token "{x" and a literal "}", and "{{a {{b}}" is one token. A backslash counts only directly
  // before an opening pair, where it is removed and the braces become literal text. Literal pieces
  // that touch are joined into one segment.
  const Case cases[] = {
      {"empty", "", {}},
      {"plain", "Hallo", {Segment::literal("Hallo")}},
      {"token between texts",
       "ab{{cursor}}cd",
       {Segment::literal("ab"), Segment::token("cursor"), Segment::literal("cd")}},
      {"empty token", "{{}}", {Segment::token("")}},
      {"adjacent tokens", "{{a}}{{b}}", {Segment::token("a"), Segment::token("b")}},
      {"opening braces inside a token", "{{a{{b}}", {Segment::token("a{{b")}},
      {"third brace", "{{{x}}}", {Segment::token("{x"), Segment::literal("}")}},
      {"unclosed", "Preis: {{", {Segment::literal("Preis: {{")}},
      {"unclosed before a token", "{{a {{b}}", {Segment::token("a {{b")}},
      {"unclosed after a token", "{{a}} {{b", {Segment::token("a"), Segment::literal(" {{b")}},
      {"blanks, line breaks and colons kept",
       "{{ frage: Wo\nwohnst du? }}",
       {Segment::token(" frage: Wo\nwohnst du? ")}},
      {"escape", "\\{{cursor}}", {Segment::literal("{{cursor}}")}},
      {"escape then a token", "\\{{x}} {{y}}", {Segment::literal("{{x}} "), Segment::token("y")}},
      {"backslash elsewhere is literal", "a\\b\\{c\\}}", {Segment::literal("a\\b\\{c\\}}")}},
      {"closing braces are not escaped",
       "{{a\\}}b}}",
       {Segment::token("a\\"), Segment::literal("b}}")}},
      {"lone braces", "{a} }}", {Segment::literal("{a} }}")}},
      {"umlauts and emoji inside", "{{frage:Grüße 👋}}", {Segment::token("frage:Grüße 👋")}},
      // A brace carrying a combining mark is another character, not a brace.
      {"brace with a combining mark", "{{\u0301x}}", {Segment::literal("{{\u0301x}}")}},
      {"brace joined to a prepended mark", "\u0600{{x}}", {Segment::literal("\u0600{{x}}")}},
      {"backslash with a spacing mark",
       "\\\u0903{{x}}",
       {Segment::literal("\\\u0903"), Segment::token("x")}},
      {"closing brace with a combining mark", "{{x}}\u0301}}", {Segment::token("x}}\u0301")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceholderEngine::segments(c.text), c.segments) << c.name;
  }
}

// With no closing pair anywhere, a search to the end begun afresh at each opening pair would take
// quadratic time on this input. The result must also be a single literal, not one piece per brace.
TEST(PlaceholderTokens, ManyUnclosedBracesStayLiteral) {
  const std::string text(20000, '{');
  const auto segments = PlaceholderEngine::segments(text + "x");
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0], Segment::literal(text + "x"));
}

TEST(PlaceholderTokens, TellsWhetherATextHoldsPlaceholders) {
  EXPECT_TRUE(PlaceholderEngine::containsPlaceholders("{{}}"));
  // The form alone counts: a name the engine does not know still makes this true.
  EXPECT_TRUE(PlaceholderEngine::containsPlaceholders("x {{Datum}} y"));
  EXPECT_FALSE(PlaceholderEngine::containsPlaceholders("Preis: {{"));
  EXPECT_FALSE(PlaceholderEngine::containsPlaceholders("\\{{cursor}}"));
  EXPECT_FALSE(PlaceholderEngine::containsPlaceholders(""));
}

TEST(PlaceholderTokens, ReadsNameAndArgument) {
  struct Case {
    std::string raw;
    Token token;
  };
  // The first colon ends the name, and later ones belong to the argument, as in HH:mm:ss. Blanks
  // around the name go, including tabs and Unicode spaces, but a line break stays and the argument
  // is not trimmed. No colon gives no argument, whereas a colon at the end gives an empty one.
  const Case cases[] = {
      {"datum", {"datum", std::nullopt}},
      {" datum+1 ", {"datum+1", std::nullopt}},
      {"\tcursor\t", {"cursor", std::nullopt}},
      {"\u00A0cursor\u2003", {"cursor", std::nullopt}},
      {"\ncursor", {"\ncursor", std::nullopt}},
      {"frage: Name", {"frage", " Name"}},
      {"frage:", {"frage", ""}},
      {"uhrzeit:HH:mm:ss", {"uhrzeit", "HH:mm:ss"}},
      {" snippet :a b ", {"snippet", "a b "}},
      {"", {"", std::nullopt}},
      {":", {"", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(placeholders::readToken(c.raw), c.token) << c.raw;
  }
}

TEST(PlaceholderTokens, ReadsDayOffsetsOfDateNames) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::string name;
    // The outer optional tells whether the name is a date name at all. An offset inside it can be
    // empty too, for a date name whose number of days cannot be represented.
    std::optional<DateOffset> offset;
  };
  // The first sign is the operation and the rest is read as a signed 64-bit number, so "datum--3"
  // subtracts -3 and gives 3. The number is read before it is negated, which is why
  // "datum-9223372036854775808" is no date name although its result would fit, while
  // "datum+-9223372036854775808" is one.
  const Case cases[] = {
      {"datum", DateOffset{0}},
      {"datum+1", DateOffset{1}},
      {"datum-7", DateOffset{-7}},
      {"datum+0", DateOffset{0}},
      {"datum+007", DateOffset{7}},
      {"datum++3", DateOffset{3}},
      {"datum+-3", DateOffset{-3}},
      {"datum-+3", DateOffset{-3}},
      {"datum--3", DateOffset{3}},
      {"datum+9223372036854775807", DateOffset{kMax}},
      {"datum-9223372036854775807", DateOffset{-kMax}},
      {"datum+-9223372036854775808", DateOffset{kMin}},
      // Its negation has no 64-bit value: the date stays at today.
      {"datum--9223372036854775808", DateOffset{std::nullopt}},
      {"datum+9223372036854775808", std::nullopt},
      {"datum-9223372036854775808", std::nullopt},
      {"datum+99999999999999999999999", std::nullopt},
      {"datum+", std::nullopt},
      {"datum-", std::nullopt},
      {"datum+-", std::nullopt},
      {"datum 1", std::nullopt},
      {"datum + 1", std::nullopt},
      {"datum+1d", std::nullopt},
      {"datum+ 1", std::nullopt},
      {"datum+1 ", std::nullopt},
      {"datum+0x10", std::nullopt},
      {"datum+١", std::nullopt},  // digits of other scripts do not count
      {"datumx", std::nullopt},
      {"Datum", std::nullopt},
      {"uhrzeit", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(placeholders::dateOffset(c.name), c.offset) << c.name;
  }
}

}  // namespace
}  // namespace textorra
