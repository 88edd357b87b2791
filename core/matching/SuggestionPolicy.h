#pragma once

// How far the picker trusts an answer of the assistant: whether the list is re-ordered by
// its probabilities, which entries get percent badges, and whether its best entry is
// preselected.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/matching/RankedSnippet.h"
#include "core/matching/TavoThresholds.h"
#include "core/tavo/TavoTypes.h"

namespace textorra {

struct PolicyOutcome {
  std::vector<RankedSnippet> ordered;  // the list as the panel shows it
  std::optional<std::string> preselectedID;
  std::map<std::string, double> badges;  // entry id → probability shown as a percentage

  bool operator==(const PolicyOutcome&) const = default;
};

namespace SuggestionPolicy {

// A strong answer (wantsStored and confidence at least the thresholds) re-orders, badges
// and preselects its best entry; a weaker one whose best entry is probable enough only
// re-orders and badges; anything else, or a best entry that is "none" or not in `ranked`,
// leaves the list unchanged without badges.
PolicyOutcome apply(const TavoSuggestion& suggestion, const std::vector<RankedSnippet>& ranked,
                    const TavoThresholds& thresholds);

}  // namespace SuggestionPolicy
}  // namespace textorra
