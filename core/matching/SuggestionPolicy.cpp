/*
 * Decides what an answer of the assistant may change in a ranked list. Three checks come first,
 * and failing one returns the list as it came, without badges. After that one pass over the
 * entries collects their probabilities, from which both the badges and the new order follow.
 */
#include "core/matching/SuggestionPolicy.h"

#include <algorithm>
#include <utility>

namespace textorra::SuggestionPolicy {
namespace {

constexpr std::string_view kNoEntry = "none";

}  // namespace

PolicyOutcome apply(const TavoSuggestion& suggestion, const std::vector<RankedSnippet>& ranked,
                    const TavoThresholds& thresholds) {
  PolicyOutcome unchanged{ranked, std::nullopt, {}};
  if (suggestion.best == kNoEntry) {
    return unchanged;
  }
  const bool listed = std::any_of(ranked.begin(), ranked.end(), [&](const RankedSnippet& item) {
    return item.id() == suggestion.best;
  });
  if (!listed) {
    return unchanged;
  }
  const bool strong = suggestion.wantsStored >= thresholds.wantsStored &&
                      suggestion.confidence >= thresholds.confidence;
  // With the default thresholds an answer with wantsStored 0.5 is not strong, but a best entry at
  // exactly 0.3 still passes, as only lower values are turned away.
  if (!strong && suggestion.probability(suggestion.best) < thresholds.minProbability) {
    return unchanged;
  }

  PolicyOutcome outcome;
  std::vector<std::pair<double, const RankedSnippet*>> byProbability;
  byProbability.reserve(ranked.size());
  for (const RankedSnippet& item : ranked) {
    const double probability = suggestion.probability(item.id());
    byProbability.emplace_back(probability, &item);
    if (probability >= thresholds.minProbability) {
      outcome.badges[item.id()] = probability;
    }
  }
  // Stable, so entries of equal probability keep the order the ranking gave them.
  std::stable_sort(byProbability.begin(), byProbability.end(),
                   [](const auto& left, const auto& right) { return left.first > right.first; });
  outcome.ordered.reserve(ranked.size());
  for (const auto& [probability, item] : byProbability) {
    outcome.ordered.push_back(*item);
  }
  if (strong) {
    outcome.preselectedID = suggestion.best;
  }
  return outcome;
}

}  // namespace textorra::SuggestionPolicy
