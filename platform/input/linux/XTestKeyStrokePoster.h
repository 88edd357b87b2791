#pragma once

#include <memory>

#include "platform/input/KeyStrokePoster.h"
#include "platform/x11/X11Display.h"

namespace textorra::platform {

// Synthetic strokes through the XTest extension, on a display connection of its own. The
// modifiers are real key presses around the key, so every toolkit sees them.
class XTestKeyStrokePoster final : public KeyStrokePoster {
 public:
  // Null when the display cannot be opened or lacks the XTest extension.
  static std::unique_ptr<XTestKeyStrokePoster> open();

  void post(VirtualKeyCode key, ModifierFlags flags) override;

 private:
  explicit XTestKeyStrokePoster(x11::DisplayConnection display);

  x11::DisplayConnection display_;
};

}  // namespace textorra::platform
