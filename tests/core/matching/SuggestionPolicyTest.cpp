/*
 * Checks how SuggestionPolicy combines a suggestion, made of a best id, probabilities and two
 * further numbers, with a list that is already ranked. Depending on how strong the suggestion is,
 * the outcome is a new order with a preselected entry, a new order without one, or the given list
 * untouched. Badges carry the probabilities to show next to entries.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/matching/SuggestionPolicy.h"
#include "tests/core/matching/SnippetFactory.h"

namespace textorra {
namespace {

std::vector<RankedSnippet> listOf(const std::vector<std::string>& ids) {
  std::vector<RankedSnippet> list;
  // Scores fall from the number of ids down to 1, so each row has its own score and can be
  // recognised after a reorder.
  double score = static_cast<double>(ids.size());
  for (const std::string& id : ids) {
    list.push_back(RankedSnippet{testing::makeSnippet(id, id), score--});
  }
  return list;
}

std::vector<std::string> idsOf(const std::vector<RankedSnippet>& ranked) {
  std::vector<std::string> ids;
  for (const RankedSnippet& item : ranked) {
    ids.push_back(item.id());
  }
  return ids;
}

struct PolicyCase {
  const char* name;
  TavoSuggestion suggestion;
  TavoThresholds thresholds;
  std::vector<std::string> expectedOrder;
  std::optional<std::string> expectedPreselection;
  std::map<std::string, double> expectedBadges;
};

TEST(SuggestionPolicyTest, Apply) {
  const std::vector<RankedSnippet> given = listOf({"c", "b", "a", "d"});
  const TavoThresholds standard = TavoThresholds::standard;
  const std::vector<std::string> givenOrder = {"c", "b", "a", "d"};
  // A strong suggestion reorders and preselects; a weak one reorders without preselecting, and
  // only if its best entry reaches 0.3. Sorting goes by probability, with entries that have none
  // counting as 0 and ties keeping the given order. Badges need the least probability too: with
  // 0.3 for "b" and 0.2 for "a" both move up, but just "b" gets one. The preselected entry need
  // not be first, as "d" with 0.1 stands behind "a" with 0.5.
  const std::vector<PolicyCase> cases = {
      {"no entry fits", {"none", {{"a", 0.9}, {"b", 0.8}}, 1, 1}, standard, givenOrder, {}, {}},
      {"best not in the list", {"x", {{"x", 0.9}, {"a", 0.8}}, 1, 1}, standard, givenOrder, {}, {}},
      {"strong at the limits",
       {"a", {{"a", 0.8}}, 0.7, 0.6},
       standard,
       {"a", "c", "b", "d"},
       "a",
       {{"a", 0.8}}},
      {"confidence just short is weak, best probable enough",
       {"a", {{"a", 0.8}}, 0.69, 0.6},
       standard,
       {"a", "c", "b", "d"},
       {},
       {{"a", 0.8}}},
      {"weak with best at the limit",
       {"b", {{"b", 0.3}, {"a", 0.2}}, 0.1, 0.1},
       standard,
       {"b", "a", "c", "d"},
       {},
       {{"b", 0.3}}},
      {"weak with best just short", {"b", {{"b", 0.29}}, 0.1, 0.1}, standard, givenOrder, {}, {}},
      {"strong with an improbable best",
       {"d", {{"a", 0.5}, {"d", 0.1}}, 0.9, 0.9},
       standard,
       {"a", "d", "c", "b"},
       "d",
       {{"a", 0.5}}},
      {"equal probabilities keep the given order",
       {"a", {{"a", 0.5}, {"b", 0.5}, {"c", 0.2}}, 0.9, 0.9},
       standard,
       {"b", "a", "c", "d"},
       "a",
       {{"a", 0.5}, {"b", 0.5}}},
      {"no least probability badges every entry",
       {"a", {{"a", 0.5}, {"x", 0.7}}, 0, 0},
       TavoThresholds{0.6, 0.7, 0},
       {"a", "c", "b", "d"},
       {},
       {{"a", 0.5}, {"b", 0}, {"c", 0}, {"d", 0}}},
  };
  // In the last case the least probability is 0, so entries without a probability get a badge of
  // 0, while "x" gets none because it is not in the list.
  for (const auto& testCase : cases) {
    const PolicyOutcome outcome =
        SuggestionPolicy::apply(testCase.suggestion, given, testCase.thresholds);
    EXPECT_EQ(idsOf(outcome.ordered), testCase.expectedOrder) << testCase.name;
    EXPECT_EQ(outcome.preselectedID, testCase.expectedPreselection) << testCase.name;
    EXPECT_EQ(outcome.badges, testCase.expectedBadges) << testCase.name;
  }
}

TEST(SuggestionPolicyTest, ReorderingKeepsTheRankedScores) {
  const std::vector<RankedSnippet> given = listOf({"c", "b", "a"});
  const PolicyOutcome outcome = SuggestionPolicy::apply(TavoSuggestion{"a", {{"a", 0.9}}, 1, 1},
                                                        given, TavoThresholds::standard);
  // The moved rows keep their scores of 1, 3 and 2, so after a reorder the scores no longer fall
  // from top to bottom.
  EXPECT_EQ(outcome.ordered, (std::vector<RankedSnippet>{given[2], given[0], given[1]}));
  // For "none" the complete outcome is compared: the same rows, nothing preselected and no badges,
  // even though both numbers are at 1.
  EXPECT_EQ(
      SuggestionPolicy::apply(TavoSuggestion{"none", {}, 1, 1}, given, TavoThresholds::standard),
      (PolicyOutcome{given, std::nullopt, {}}));
}

}  // namespace
}  // namespace textorra
