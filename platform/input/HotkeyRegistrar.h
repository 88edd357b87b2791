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
  // A registration can be lost later, when the desktop takes the shortcut away (after a
  // keyboard-map change another program may hold it): then `onLost` runs once on the main
  // thread with the reason, the shortcut no longer fires, and the registration is inert.
  virtual Result registerHotkey(const Shortcut& shortcut, std::function<void()> onPress,
                                std::function<void(HotkeyFailure)> onLost) = 0;

  // From now on runs `chance` on the main thread whenever a shortcut that could not be
  // registered may have come free (another program let go of it or ended, the keyboard
  // map changed), and now and then besides, since the desktop does not tell every such
  // change. An empty `chance` stops it; a new one replaces the old.
  virtual void watchForFreedShortcuts(std::function<void()> chance) = 0;
};

}  // namespace textorra::platform
