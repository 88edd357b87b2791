/*
 * Turns the thresholds into a JSON object and back, using the same three member names in both
 * directions.
 */
#include "core/matching/TavoThresholds.h"

#include "core/json/JsonRead.h"

namespace textorra {

nlohmann::json TavoThresholds::toJson() const {
  return nlohmann::json{
      {"wantsStored", wantsStored},
      {"confidence", confidence},
      {"minProbability", minProbability},
  };
}

std::optional<TavoThresholds> TavoThresholds::fromJson(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const json::ObjectReader reader(value, "");
  const auto wantsStored = reader.number("wantsStored");
  const auto confidence = reader.number("confidence");
  const auto minProbability = reader.number("minProbability");
  // One absent member rejects the whole object instead of falling back to its default, so a result
  // never mixes values read with 0.6, 0.7 or 0.3.
  if (!wantsStored.present() || !confidence.present() || !minProbability.present()) {
    return std::nullopt;
  }
  return TavoThresholds{*wantsStored.value, *confidence.value, *minProbability.value};
}

}  // namespace textorra
