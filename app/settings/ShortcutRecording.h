#pragma once

// What one shortcut recorder of the settings does, without widgets: records a combination
// for one name while the global shortcuts are paused (so the keys reach the recorder),
// clears it, and says what is wrong with the result: the desktop already uses it for one
// of its own shortcuts, another program holds it, or the other name has it already.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shell/HotkeyService.h"
#include "core/observe/Signal.h"
#include "platform/input/ShortcutCenter.h"

namespace textorra::app {

class ShortcutRecording {
 public:
  // The desktop's own shortcuts in SystemHotkeyConflict's shape, read afresh at each call.
  using SystemShortcuts = std::function<nlohmann::json()>;

  // Another name the same combination may not go to, with the title its recorder shows.
  struct OtherName {
    platform::ShortcutName name;
    std::string title;
  };

  // `center` and `hotkeys` must outlive the recording.
  ShortcutRecording(platform::ShortcutCenter& center, const HotkeyService& hotkeys,
                    platform::ShortcutName name, std::vector<OtherName> others,
                    SystemShortcuts systemShortcuts);
  ShortcutRecording(const ShortcutRecording&) = delete;
  ShortcutRecording& operator=(const ShortcutRecording&) = delete;

  const platform::ShortcutName& name() const { return name_; }
  // The stored shortcut as the user reads it ("Strg+Alt+K"); absent when cleared.
  std::optional<std::string> shortcutText() const;

  bool isRecording() const { return pause_.has_value(); }
  // Pauses every global shortcut until a combination is taken, or the recording is
  // cancelled or cleared.
  void startRecording();
  void cancelRecording();
  // A combination pressed while recording. Taken (stored, shortcuts resumed, checked)
  // unless it has no Strg, Alt or Super (a plain key would be swallowed in every other
  // program; F1 to F12 alone are fine) or the other name holds it: then the recording goes
  // on and `warning()` says why.
  void record(const platform::Shortcut& shortcut);
  // Removes the shortcut of the name (it fires no more until one is recorded).
  void clear();

  // Looks for a collision with the desktop's own shortcuts again.
  void check();
  // The desktop shortcut the stored one collides with ("„Nächste Eingabequelle
  // auswählen“"); absent when there is none or no shortcut is stored.
  const std::optional<std::string>& conflict() const { return conflict_; }
  // The text under the recorder: a refused combination, the collision, or why the stored
  // shortcut does not fire; absent when all is well.
  std::optional<std::string> warning() const;

  // Emitted after every change of what the recorder shows.
  Signal<> changed;

 private:
  platform::ShortcutCenter& center_;
  const HotkeyService& hotkeys_;
  platform::ShortcutName name_;
  std::vector<OtherName> others_;
  SystemShortcuts systemShortcuts_;
  std::optional<platform::ShortcutCenter::Pause> pause_;
  std::optional<std::string> conflict_;
  std::optional<std::string> refusal_;
  Connection centerChanges_;
};

}  // namespace textorra::app
