/*
 * Pins down the numbers and the order that Ranker produces, once for ranking against an insertion
 * context and once for searching with a typed query. Ranking adds points for snippet terms found
 * in the context to a bonus for past use, and keeps entries that score 0. Searching scores the
 * kind of match, adds twice the given probability and drops entries that do not match. In both
 * modes equal scores keep the input order, so the expected id lists depend on the order in which
 * the snippets are built.
 */
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/matching/Ranker.h"
#include "tests/core/matching/SnippetFactory.h"

namespace textorra {
namespace {

using testing::makeSnippet;

// A fixed current time in seconds, so that the age of a last use does not depend on when the tests
// run.
constexpr double kNow = 800'000'000;

InsertionContext contextWith(std::optional<std::string> label,
                             std::optional<std::string> placeholder = std::nullopt,
                             std::optional<std::string> nearby = std::nullopt,
                             std::optional<std::string> windowTitle = std::nullopt) {
  InsertionContext context;
  context.appName = "App";
  context.bundleID = "org.example.app";
  context.fieldLabel = std::move(label);
  context.fieldPlaceholder = std::move(placeholder);
  context.nearbyText = std::move(nearby);
  context.windowTitle = std::move(windowTitle);
  return context;
}

std::vector<std::string> idsOf(const std::vector<RankedSnippet>& ranked) {
  std::vector<std::string> ids;
  for (const RankedSnippet& item : ranked) {
    ids.push_back(item.id());
  }
  return ids;
}

// With a single snippet and no usage data the score is the context part alone. Reading the first
// row works even for an expected 0, because ranking does not drop entries without a match.
double contextScore(const Snippet& snippet, const InsertionContext& context) {
  const auto ranked = Ranker(kNow).rank({snippet}, context, {});
  return ranked.at(0).score;
}

TEST(RankerTest, EmptyListGivesEmptyResultInBothModes) {
  const Ranker ranker(kNow);
  EXPECT_TRUE(ranker.rank({}, contextWith("IBAN"), {}).empty());
  EXPECT_TRUE(ranker.search("iban", {}, {}, {}).empty());
  EXPECT_TRUE(ranker.search("", {}, {}, {}).empty());
}

// The title gives "konto" and "nr", while "a" is too short. A tag stays one term, so "Steuer-Nr."
// becomes "steuer nr"; "konto" merges with the title word, "x" is too short and "!!" has no
// letters left. Hint and group add nothing.
TEST(RankerTest, TermsAreTitleWordsAndWholeTagsOfTwoCharactersOrMore) {
  const Snippet snippet =
      makeSnippet("s", "Konto a Nr.", {"Steuer-Nr.", "konto", "x", "!!"}, "Hinweis", "gruppe");
  EXPECT_EQ(Ranker::terms(snippet), (std::set<std::string>{"konto", "nr", "steuer nr"}));
}

struct ContextCase {
  const char* name;
  Snippet snippet;
  InsertionContext context;
  double expected;
};

// A term found as a whole word in the label gives 3, and one found inside a longer word gives
// half, as "Konto" in "Kontonummer" gives 1.5. The window title adds 1, hence 3 + 1 = 4. A term
// counts once per text with its better match: "Kontos" and "Konto" in one label give 3, and
// "Inhaber" brings that to 6. Short words and phrases must match at word borders or score nothing.
TEST(RankerTest, ContextScore) {
  const std::vector<ContextCase> cases = {
      {"one-letter word is no term", makeSnippet("s", "a"), contextWith("a"), 0},
      {"short word matches exactly", makeSnippet("s", "Nr"), contextWith("Nr."), 3},
      {"short word never as part", makeSnippet("s", "Kto"), contextWith("Ktonummer"), 0},
      {"word inside a longer token", makeSnippet("s", "Konto"), contextWith("Kontonummer"), 1.5},
      {"whole word", makeSnippet("s", "Konto"), contextWith("Konto"), 3},
      {"phrase as whole words", makeSnippet("s", "x", {"Steuer Nr"}), contextWith("Steuer-Nr."), 3},
      {"phrase never partly", makeSnippet("s", "x", {"Steuer Nr"}), contextWith("Steuernummer"), 0},
      {"phrase needs word ends", makeSnippet("s", "x", {"Steuer Nr"}), contextWith("Steuer Nrn"),
       0},
      {"label and window title", makeSnippet("s", "IBAN"),
       contextWith("IBAN", std::nullopt, std::nullopt, "IBAN eingeben"), 4},
      {"two words in the label", makeSnippet("s", "Konto Inhaber"),
       contextWith("Inhaber des Kontos und Konto"), 6},
      {"tag equal to a title word counts once", makeSnippet("s", "Konto", {"KONTO"}),
       contextWith("Konto"), 3},
      {"placeholder and nearby text weights", makeSnippet("s", "Email"),
       contextWith(std::nullopt, "E-Mail oder Email", "Email"), 3},
      {"umlauts fold alike", makeSnippet("s", "Straße"), contextWith("STRASSE"), 3},
  };
  for (const auto& testCase : cases) {
    EXPECT_DOUBLE_EQ(contextScore(testCase.snippet, testCase.context), testCase.expected)
        << testCase.name;
  }
}

struct UsageCase {
  const char* name;
  UsageEntry entry;
  double expected;
};

// Each use gives 0.05, capped at 1.0, so 25 uses count like 20. A last use less than 604,800
// seconds ago adds 0.5: three uses give 0.15 + 0.5 = 0.65 one second before the limit and 0.15 at
// it. A time in the future counts as recent.
TEST(RankerTest, UsageBonus) {
  const std::vector<UsageCase> cases = {
      {"count above twenty, long ago", {25, kNow - 1'000'000}, 1.0},
      {"three uses, long ago", {3, kNow - 1'000'000}, 0.15},
      {"one second short of seven days", {3, kNow - 604'799}, 0.65},
      {"exactly seven days", {3, kNow - 604'800}, 0.15},
      {"last use in the future", {0, kNow + 100}, 0.5},
  };
  const Snippet snippet = makeSnippet("s", "Konto");
  for (const auto& testCase : cases) {
    const auto ranked = Ranker(kNow).rank({snippet}, std::nullopt, {{"s", testCase.entry}});
    EXPECT_DOUBLE_EQ(ranked.at(0).score, testCase.expected) << testCase.name;
  }
}

TEST(RankerTest, WithoutContextUsageOrdersAndTiesKeepInputOrder) {
  const std::vector<Snippet> snippets = {makeSnippet("a", "Konto"), makeSnippet("b", "Konto"),
                                         makeSnippet("c", "Adresse"), makeSnippet("d", "Name")};
  // "c" gets 0.05 + 0.5 for one recent use and "d" gets 2 × 0.05 for two old ones. "a" and "b"
  // both stay at 0 and follow in input order.
  const std::map<std::string, UsageEntry> usage = {{"c", {1, kNow}}, {"d", {2, 0}}};
  const auto ranked = Ranker(kNow).rank(snippets, std::nullopt, usage);
  EXPECT_EQ(idsOf(ranked), (std::vector<std::string>{"c", "d", "a", "b"}));
  EXPECT_DOUBLE_EQ(ranked[0].score, 0.55);
  EXPECT_DOUBLE_EQ(ranked[1].score, 0.1);
  EXPECT_EQ(ranked[2].score, 0);
}

TEST(RankerTest, ContextAndUsageAddUp) {
  const std::vector<Snippet> snippets = {makeSnippet("name", "Name"),
                                         makeSnippet("iban", "IBAN", {"Bank"})};
  const auto ranked = Ranker(kNow).rank(snippets, contextWith("IBAN"), {{"iban", {2, kNow - 10}}});
  ASSERT_EQ(idsOf(ranked), (std::vector<std::string>{"iban", "name"}));
  EXPECT_DOUBLE_EQ(ranked[0].score, 3 + 0.1 + 0.5);
}

struct SearchCase {
  Snippet snippet;
  // Absent means no match at all, which is not the same as a score of 0.
  std::optional<double> expected;
};

// A title that starts with the query gives 10, a later title word or a tag word that starts with
// it gives 8, and a find elsewhere in title, tag, hint or group title gives 5. Letters scattered
// through the title give 2, as k, o and n in "Kundennummer Online". The hint "Konto bei der Bank"
// gets 5 although it begins with the query.
TEST(RankerTest, SearchScoreByKindOfMatch) {
  const std::map<std::string, std::string> groups = {{"bank", "Bankdaten"}};
  const std::vector<SearchCase> cases = {
      {makeSnippet("s1", "Konto"), 10},
      {makeSnippet("s2", "Mein Konto"), 8},
      {makeSnippet("s3", "Adresse", {"Kontoauszug"}), 8},
      {makeSnippet("s4", "Bankkonto"), 5},
      {makeSnippet("s5", "Adresse", {}, "Konto bei der Bank"), 5},
      {makeSnippet("s6", "Adresse", {"Bankkonto"}), 5},
      {makeSnippet("s7", "Kundennummer Online"), 2},
      {makeSnippet("s8", "Telefon"), std::nullopt},
      {makeSnippet("s9", "Telefon", {}, std::nullopt, "missing-group"), std::nullopt},
  };
  for (const auto& testCase : cases) {
    // The score function takes the group's title and not its id, so the id is looked up here; a
    // group without an entry in the map is passed as having no title.
    const std::optional<std::string> groupTitle =
        testCase.snippet.group && groups.contains(*testCase.snippet.group)
            ? std::optional(groups.at(*testCase.snippet.group))
            : std::nullopt;
    EXPECT_EQ(Ranker::searchScore("kon", testCase.snippet, groupTitle), testCase.expected)
        << testCase.snippet.title;
  }
  EXPECT_EQ(Ranker::searchScore("bankd", makeSnippet("s", "IBAN", {}, std::nullopt, "bank"),
                                std::string("Bankdaten")),
            5);
  // A query with a blank is never a word prefix, and its scattered letters ignore the blank.
  EXPECT_EQ(Ranker::searchScore("mein k", makeSnippet("s", "Mein Konto"), std::nullopt), 10);
  EXPECT_EQ(Ranker::searchScore("kn on", makeSnippet("s", "Kundennummer Online"), std::nullopt), 2);
}

TEST(RankerTest, SearchAddsProbabilitiesAndDropsNonMatches) {
  const std::vector<Snippet> snippets = {
      makeSnippet("bank", "Bankkonto"), makeSnippet("konto", "Konto"),
      makeSnippet("tel", "Telefon"), makeSnippet("mein", "Mein Konto")};
  // "bank" gets 5 + 2 × 0.9 = 6.8 and still stays behind the plain 8 of "mein". "tel" has the
  // highest probability but does not match, and a probability alone brings no entry into the
  // result.
  const std::map<std::string, double> probabilities = {{"bank", 0.9}, {"tel", 1.0}};
  const auto found = Ranker(kNow).search("Kon", snippets, probabilities, {});
  ASSERT_EQ(idsOf(found), (std::vector<std::string>{"konto", "mein", "bank"}));
  EXPECT_DOUBLE_EQ(found[0].score, 10);
  EXPECT_DOUBLE_EQ(found[1].score, 8);
  EXPECT_DOUBLE_EQ(found[2].score, 6.8);
}

TEST(RankerTest, SearchUsesGroupTitles) {
  const std::vector<Snippet> snippets = {
      makeSnippet("iban", "IBAN", {}, std::nullopt, "bank"),
      makeSnippet("name", "Name", {}, std::nullopt, "privat"),
  };
  // Titles are found through the snippet's group id. The title "Privat" is stored under "x", which
  // neither snippet uses, so it must not affect the result.
  const auto found =
      Ranker(kNow).search("bankdaten", snippets, {}, {{"bank", "Bankdaten"}, {"x", "Privat"}});
  EXPECT_EQ(idsOf(found), std::vector<std::string>{"iban"});
}

TEST(RankerTest, QueryWithoutLettersGivesEverySnippetInInputOrder) {
  const std::vector<Snippet> snippets = {makeSnippet("b", "Beta"), makeSnippet("a", "Alpha")};
  // Blanks and punctuation leave nothing to search for, so the whole list comes back. The
  // probability of 0.9 for "a" is not applied: both scores are 0 and "a" does not move up.
  const auto found = Ranker(kNow).search("  ,; ", snippets, {{"a", 0.9}}, {});
  EXPECT_EQ(idsOf(found), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(found[0].score, 0);
  EXPECT_EQ(found[1].score, 0);
}

// The three titles starting with "Konto" score 10, the two with it as a later word 8 and
// "Bankkonto" 5. Within each score the input order remains, which a sort that is not stable could
// break.
TEST(RankerTest, EqualSearchScoresKeepInputOrder) {
  const std::vector<Snippet> snippets = {
      makeSnippet("z", "Konto zwei"), makeSnippet("b", "Bankkonto"),
      makeSnippet("e", "Konto eins"), makeSnippet("m", "Mein Konto"),
      makeSnippet("d", "Konto drei"), makeSnippet("n", "Noch ein Konto")};
  EXPECT_EQ(idsOf(Ranker(kNow).search("konto", snippets, {}, {})),
            (std::vector<std::string>{"z", "e", "d", "m", "n", "b"}));
}

// The scattered letters of the title: in order, not necessarily adjacent, per character
// (not per byte) in any script.
TEST(RankerTest, ScatteredLettersOfTheTitle) {
  const std::vector<std::tuple<const char*, const char*, bool>> cases = {
      {"kno", "Kundennummer Online", true},
      {"kn on", "Kundennummer Online", true},
      {"abc", "Ab", false},
      {"ba", "Ab", false},
      {"жк", "жук", true},
      {"кж", "жук", false},
      {"ük", "Überblick", true},
      {"ku", "Überblick", false},
  };
  for (const auto& [query, title, matches] : cases) {
    const auto found = Ranker(kNow).search(query, {makeSnippet("s", title)}, {}, {});
    // One snippet is offered, so the size tells match from no match. The score of 2 then shows
    // that the scattered letters matched and not one of the stronger rules.
    EXPECT_EQ(found.size(), matches ? 1u : 0u) << query << " in " << title;
    if (matches && !found.empty()) {
      EXPECT_EQ(found[0].score, 2) << query << " in " << title;
    }
  }
}

}  // namespace
}  // namespace textorra
