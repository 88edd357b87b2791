#pragma once

// How far the picker trusts an answer of the assistant: the least wantsStored and
// confidence of an answer for preselecting its best entry, and the least probability of
// an entry for a percent badge (and of the best entry for re-ordering the list).

#include <optional>

#include <nlohmann/json.hpp>

namespace textorra {

struct TavoThresholds {
  double wantsStored = 0.6;
  double confidence = 0.7;
  double minProbability = 0.3;

  // wantsStored 0.6, confidence 0.7, minProbability 0.3.
  static const TavoThresholds standard;

  // {"confidence":…,"minProbability":…,"wantsStored":…}. Values are not clamped; a
  // non-finite member makes json::encode refuse the result.
  nlohmann::json toJson() const;
  // Requires all three members as numbers; anything else gives nothing.
  static std::optional<TavoThresholds> fromJson(const nlohmann::json& value);

  bool operator==(const TavoThresholds&) const = default;
};

inline constexpr TavoThresholds TavoThresholds::standard{0.6, 0.7, 0.3};

}  // namespace textorra
