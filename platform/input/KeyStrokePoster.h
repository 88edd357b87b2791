#pragma once

#include "platform/input/KeyCodes.h"

namespace textorra::platform {

// Types one synthetic key stroke into whatever window has the keyboard.
class KeyStrokePoster {
 public:
  virtual ~KeyStrokePoster() = default;

  // Presses and releases `key` with the modifiers of `flags` held down around it; the
  // command flag types as Control (Command-V pastes with Ctrl+V). Modifier keys the user
  // still holds are let go first, so the stroke carries exactly `flags`. A stroke that
  // cannot be made (a key this keyboard lacks, no display) is skipped without a report.
  virtual void post(VirtualKeyCode key, ModifierFlags flags) = 0;
};

}  // namespace textorra::platform
