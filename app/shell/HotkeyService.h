#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/observe/Signal.h"
#include "platform/input/ShortcutCenter.h"

namespace textorra::app {

// The application's two global shortcuts: the picker's (`ShortcutName::openPanel`) and
// form filling's (`ShortcutName::fillForm`), turned into the callbacks `onPress` and
// `onFillForm`. They run on the main thread at each key-down; a held chord fires once.
// Shortcuts the user records, changes or clears take effect at once (the center
// registers them anew). Main thread only.
class HotkeyService {
 public:
  // Listens to both names of `shortcuts`, which must outlive the service.
  explicit HotkeyService(platform::ShortcutCenter& shortcuts);
  // Stops listening: the shortcuts are released and no callback runs any more.
  ~HotkeyService();
  HotkeyService(const HotkeyService&) = delete;
  HotkeyService& operator=(const HotkeyService&) = delete;

  // The shortcut of `name` as the menu shows it ("Strg+Leertaste"); absent when cleared.
  std::optional<std::string> description(const platform::ShortcutName& name) const;

  // Why `name`'s shortcut does not fire although it is set (another program holds it, its
  // key is missing, or the desktop took it away later), as the settings show it; absent
  // while it is registered, paused for recording or cleared.
  std::optional<std::string> problem(const platform::ShortcutName& name) const;

  // Emitted with the raw name whenever a shortcut, or whether it could be registered,
  // changes.
  Signal<std::string>& changed() { return shortcuts_.changed; }

  std::function<void()> onPress;
  std::function<void()> onFillForm;

 private:
  void logFailure(const std::string& rawName) const;

  platform::ShortcutCenter& shortcuts_;
  Connection logging_;
};

}  // namespace textorra::app
