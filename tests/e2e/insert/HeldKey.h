#pragma once

// A key the user keeps holding down (Shift after Shift+Return, say), pressed through XTest
// on a connection of its own and let go when the object goes. Kept apart from the tests
// because Xlib's macros collide with GoogleTest's names.

#include <memory>

namespace textorra::e2e {

class HeldKey {
 public:
  // `keysym` is an X keysym (0xffe1 is Shift_L). isHeld() is false when there is no
  // display with XTest or no key for it.
  explicit HeldKey(unsigned long keysym);
  ~HeldKey();
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

  bool isHeld() const { return keycode_ != 0; }
  // Whether the server still sees the key down.
  bool isDown() const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  unsigned char keycode_ = 0;
};

}  // namespace textorra::e2e
