#pragma once

#include <functional>
#include <memory>
#include <variant>

#include "platform/input/Shortcut.h"

namespace textorra::platform {

// Why a shortcut could not be registered.
enum class HotkeyFailure {
  takenByAnotherApplication,  // another program (or another of our names) holds it
  keyNotOnKeyboard,           // the current keyboard map has no such key
  unavailable,                // no display connection, or the display refused for another reason
};

// A registered shortcut; destroying it unregisters the shortcut.
class HotkeyRegistration {
 public:
  virtual ~HotkeyRegistration() = default;
};

// Registers global shortcuts with the desktop.
class HotkeyRegistrar {
 public:
  using Result = std::variant<std::unique_ptr<HotkeyRegistration>, HotkeyFailure>;

  virtual ~HotkeyRegistrar() = default;

  // Makes `shortcut` fire `onPress` on the main thread at every key-down, whichever window
  // has the keyboard (held keys repeat nothing). With Caps Lock or Num Lock on too.
  virtual Result registerHotkey(const Shortcut& shortcut, std::function<void()> onPress) = 0;
};

}  // namespace textorra::platform
