/*
 * Runs one recording from pause to stored shortcut. Holding the pause object is the recording
 * state: starting creates it, and cancelling, clearing or an accepted combination drops it. A
 * refusal and a desktop collision are kept apart, and warning() picks the text to show from them
 * or from the hotkey service.
 */
#include "app/settings/ShortcutRecording.h"

#include <algorithm>
#include <array>

#include "core/services/SystemHotkeyConflict.h"

namespace textorra::app {

namespace ModifierFlag = platform::ModifierFlag;
using platform::Shortcut;

namespace {

// F1 to F12 by their virtual key codes.
constexpr std::array<platform::VirtualKeyCode, 12> kFunctionKeys{122, 120, 99,  118, 96,  97,
                                                                 98,  100, 101, 109, 103, 111};

// Shift does not count as a modifier here: Shift+A still types a letter and gives true, while F5
// alone or Strg+A gives false.
bool typesAsText(const Shortcut& shortcut) {
  const bool hasModifier = (shortcut.modifiers & (ModifierFlag::control | ModifierFlag::option |
                                                  ModifierFlag::command)) != 0;
  return !hasModifier && std::ranges::find(kFunctionKeys, shortcut.keyCode) == kFunctionKeys.end();
}

// Modifier bits outside the relevant mask are ignored, so they cannot make two equal chords look
// different.
bool sameChord(const Shortcut& a, const Shortcut& b) {
  return a.keyCode == b.keyCode &&
         (a.modifiers & ModifierFlag::relevant) == (b.modifiers & ModifierFlag::relevant);
}

}  // namespace

ShortcutRecording::ShortcutRecording(platform::ShortcutCenter& center, const HotkeyService& hotkeys,
                                     platform::ShortcutName name, std::vector<OtherName> others,
                                     SystemShortcuts systemShortcuts)
    : center_(center),
      hotkeys_(hotkeys),
      name_(name),
      others_(std::move(others)),
      systemShortcuts_(std::move(systemShortcuts)) {
  // Whether the shortcut fires can change at any time (another program takes it, the
  // other recorder frees it).
  centerChanges_ = center_.changed.connect([this](const std::string& rawName) {
    // The center reports changes for any name; those of other names do not alter this row.
    if (rawName == name_.rawName) {
      changed.emit();
    }
  });
}

std::optional<std::string> ShortcutRecording::shortcutText() const {
  return hotkeys_.description(name_);
}

void ShortcutRecording::startRecording() {
  // A second start keeps the running pause and merely clears the last refusal.
  if (!pause_) {
    pause_.emplace(center_.pause());
  }
  refusal_.reset();
  changed.emit();
}

void ShortcutRecording::cancelRecording() {
  refusal_.reset();
  pause_.reset();
  changed.emit();
}

void ShortcutRecording::record(const Shortcut& shortcut) {
  // A combination that arrives after the recording has ended must not overwrite the stored one.
  if (!pause_) {
    return;
  }
  if (typesAsText(shortcut)) {
    refusal_ = "Nimm Strg, Alt oder Super dazu, sonst fehlt die Taste beim Schreiben.";
    changed.emit();
    return;
  }
  // The other names are read from the center at each attempt, so a combination freed a moment ago
  // is accepted. A refusal returns with the pause still held, and the user can press another one
  // at once.
  for (const OtherName& other : others_) {
    const auto held = center_.shortcut(other.name);
    if (held && sameChord(*held, shortcut)) {
      refusal_ = "Dieses Kürzel hat schon „" + other.title + "“. Wähl ein anderes.";
      changed.emit();
      return;
    }
  }
  refusal_.reset();
  center_.setShortcut(name_, shortcut);
  // Registered when the pause ends, so a grab another program holds shows at once.
  pause_.reset();
  check();
}

void ShortcutRecording::clear() {
  refusal_.reset();
  center_.setShortcut(name_, std::nullopt);
  pause_.reset();
  // check() finds no stored shortcut now, drops the old collision and emits the change.
  check();
}

void ShortcutRecording::check() {
  conflict_.reset();
  if (const auto shortcut = center_.shortcut(name_)) {
    const auto id = SystemHotkeyConflict::conflictingID(
        shortcut->keyCode, static_cast<std::int64_t>(shortcut->modifiers), systemShortcuts_());
    if (id) {
      conflict_ = SystemHotkeyConflict::description(*id);
    }
  }
  changed.emit();
}

std::optional<std::string> ShortcutRecording::warning() const {
  // The refusal comes first because it concerns the keys just pressed, while the other two concern
  // the stored shortcut.
  if (refusal_) {
    return refusal_;
  }
  if (conflict_) {
    return "Das System nutzt dieses Kürzel schon für " + *conflict_ +
           ". Wähl ein anderes oder schalte es unter Einstellungen → Tastatur → Tastaturkürzel "
           "aus.";
  }
  return hotkeys_.problem(name_);
}

}  // namespace textorra::app
