#pragma once

#include "platform/input/KeyCodes.h"

namespace textorra::platform {

// Types one synthetic key stroke into whatever window has the keyboard.
class KeyStrokePoster {
 public:
  virtual ~KeyStrokePoster() = default;

  // Presses and releases `key` with the modifiers of `flags` held down around it; the
  // command flag types as Control (Command-V pastes with Ctrl+V). Modifier keys the user
  // still holds are let go first, so the stroke carries exactly `flags`. False when the
  // stroke could not be typed in full (a key the keyboard map lacks and no spare key to
  // lend it to, no display): then the caller must not count on it having arrived.
  virtual bool post(VirtualKeyCode key, ModifierFlags flags) = 0;
};

}  // namespace textorra::platform
