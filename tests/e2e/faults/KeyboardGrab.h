#pragma once

#include <memory>

struct _XDisplay;

namespace textorra::e2e {

// Tells whether another client of the X display holds the keyboard, as a menu that popped
// up does until it closes.
class KeyboardGrab {
 public:
  KeyboardGrab();
  ~KeyboardGrab();
  KeyboardGrab(const KeyboardGrab&) = delete;
  KeyboardGrab& operator=(const KeyboardGrab&) = delete;

  bool isConnected() const { return display_ != nullptr; }
  // Tries to take the keyboard for a moment: refused while another client holds it.
  bool heldElsewhere();

 private:
  _XDisplay* display_;
};

}  // namespace textorra::e2e
