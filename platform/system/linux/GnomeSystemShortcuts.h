#pragma once

// The desktop's own shortcuts that the application's shortcuts may collide with, in the
// shape the core's SystemHotkeyConflict reads: a JSON object from id to
// {"enabled": true, "value": {"parameters": [character, keyCode, modifiers]}}.
// GNOME names two of them: switching to the next input source (id "60") and to the
// previous one (id "61"), in org.gnome.desktop.wm.keybindings. Elsewhere the map is empty.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace textorra::platform {

// The accelerators of the two keys; each key may list several, or none when disabled.
struct InputSourceAccelerators {
  std::vector<std::string> next;      // "switch-input-source"
  std::vector<std::string> previous;  // "switch-input-source-backward"

  bool operator==(const InputSourceAccelerators&) const = default;
};

// The map for SystemHotkeyConflict: for each id, the first of its accelerators that names
// a key the application knows; ids without one are left out.
nlohmann::json systemShortcutMap(const InputSourceAccelerators& accelerators);

// The map of the running desktop, read fresh: empty when it is not GNOME's.
nlohmann::json currentSystemShortcutMap();

}  // namespace textorra::platform
