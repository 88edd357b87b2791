#pragma once

#include <memory>
#include <optional>

#include "platform/input/KeyStrokePoster.h"
#include "platform/x11/X11Display.h"

class QTimer;

namespace textorra::platform {

// Synthetic strokes through the XTest extension, on a display connection of its own. The
// modifiers are real key presses around the key, so every toolkit sees them. A key the
// keyboard map lacks (Latin "v" on a Cyrillic or Greek layout) is lent to a spare keycode
// for as long as strokes need it, and the map is given back a second after the last one.
// Main thread: the map goes back from its event loop.
class XTestKeyStrokePoster final : public KeyStrokePoster {
 public:
  // Null when the display cannot be opened or lacks the XTest extension.
  static std::unique_ptr<XTestKeyStrokePoster> open();
  // Gives a lent keycode back.
  ~XTestKeyStrokePoster() override;
  XTestKeyStrokePoster(const XTestKeyStrokePoster&) = delete;
  XTestKeyStrokePoster& operator=(const XTestKeyStrokePoster&) = delete;

  bool post(VirtualKeyCode key, ModifierFlags flags) override;

 private:
  // A spare keycode that produces a symbol the map lacks, until it is given back.
  struct Loan {
    unsigned char keycode = 0;
    unsigned long keysym = 0;  // the lower-case form; the upper-case one is on Shift
  };
  struct PhysicalKey {
    unsigned char keycode = 0;
    bool needsShift = false;  // the keysym sits on the shifted level of its key
  };

  explicit XTestKeyStrokePoster(x11::DisplayConnection display);

  // The key that types `keysym`, lent to a spare keycode when the map has none.
  std::optional<PhysicalKey> keyFor(unsigned long keysym);
  std::optional<PhysicalKey> lend(unsigned long keysym);
  void giveBack();

  x11::DisplayConnection display_;
  std::optional<Loan> loan_;
  std::unique_ptr<QTimer> giveBackTimer_;
};

}  // namespace textorra::platform
