#include "core/services/SystemHotkeyConflict.h"

#include <cmath>

namespace textorra {

namespace {

// A JSON number with an integral value; floats count when they hold one exactly.
std::optional<std::int64_t> integralNumber(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      return std::nullopt;
    }
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // 2^63 is the first double past the int64 range.
    if (std::trunc(number) == number && number >= -9223372036854775808.0 &&
        number < 9223372036854775808.0) {
      return static_cast<std::int64_t>(number);
    }
  }
  return std::nullopt;
}

// A Boolean by its own value, a number by whether it is non-zero.
bool isEnabled(const nlohmann::json& entry) {
  const auto enabled = entry.find("enabled");
  if (enabled == entry.end()) {
    return false;
  }
  if (enabled->is_boolean()) {
    return enabled->get<bool>();
  }
  if (enabled->is_number()) {
    return enabled->get<double>() != 0;
  }
  return false;
}

struct Combination {
  std::int64_t keyCode;
  std::int64_t modifiers;
};

std::optional<Combination> combinationOf(const nlohmann::json& entry) {
  if (!entry.is_object() || !isEnabled(entry)) {
    return std::nullopt;
  }
  const auto value = entry.find("value");
  if (value == entry.end() || !value->is_object()) {
    return std::nullopt;
  }
  const auto parameters = value->find("parameters");
  if (parameters == value->end() || !parameters->is_array() || parameters->size() < 3) {
    return std::nullopt;
  }
  const auto keyCode = integralNumber((*parameters)[1]);
  const auto modifiers = integralNumber((*parameters)[2]);
  if (!keyCode || !modifiers) {
    return std::nullopt;
  }
  return Combination{*keyCode, *modifiers};
}

}  // namespace

std::optional<std::string> SystemHotkeyConflict::conflictingID(std::int64_t keyCode,
                                                               std::int64_t modifiers,
                                                               const nlohmann::json& hotkeys) {
  if (!hotkeys.is_object()) {
    return std::nullopt;
  }
  // nlohmann's object keeps its members sorted by key bytes, which is the text order of the
  // ids ("118" before "60").
  for (const auto& [id, entry] : hotkeys.items()) {
    const auto combination = combinationOf(entry);
    if (combination && combination->keyCode == keyCode &&
        ((combination->modifiers ^ modifiers) & modifierMask) == 0) {
      return id;
    }
  }
  return std::nullopt;
}

std::string SystemHotkeyConflict::description(std::string_view id) {
  if (id == "60") {
    return "„Vorherige Eingabequelle auswählen“";
  }
  if (id == "61") {
    return "„Nächste Eingabequelle auswählen“";
  }
  if (id == "64") {
    return "die Systemsuche";
  }
  if (id == "65") {
    return "das Suchfenster im Dateimanager";
  }
  return "ein Systemkürzel";
}

}  // namespace textorra
