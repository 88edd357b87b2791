#pragma once

// Finds the desktop's own keyboard shortcut that a recorded shortcut collides with, so the
// recorder can warn. Nothing in the system is changed and the recording is not refused.
//
// The desktop's shortcuts come as a map from an id (decimal text, such as "60") to an
// entry object: {"enabled": true, "value": {"parameters": [character, keyCode,
// modifiers]}}. The platform layer fills it from the desktop's settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace textorra {

class SystemHotkeyConflict {
 public:
  static constexpr std::int64_t shift = 0x20000;
  static constexpr std::int64_t control = 0x40000;
  static constexpr std::int64_t option = 0x80000;
  static constexpr std::int64_t command = 0x100000;
  // Only these four bits take part in a comparison (not Caps Lock, Function, …).
  static constexpr std::int64_t modifierMask = shift | control | option | command;

  // The id of the first enabled shortcut, in the text order of the ids, whose key code
  // equals `keyCode` and whose modifiers agree with `modifiers` in the four modifier bits.
  // Entries of another shape are skipped; a `hotkeys` value that is no object holds none.
  static std::optional<std::string> conflictingID(std::int64_t keyCode, std::int64_t modifiers,
                                                  const nlohmann::json& hotkeys);

  // German name of the shortcut `id`, used inside the recorder's warning.
  static std::string description(std::string_view id);
};

}  // namespace textorra
