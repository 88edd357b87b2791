#pragma once

// The desktop session's keyboard map, changed for a test and put back as it was when the
// object goes. Kept apart from the tests because Xlib's macros collide with GoogleTest's
// names.

#include <string>

#include "platform/x11/X11Display.h"
#include "tests/support/TempFolder.h"

namespace textorra::e2e {

class KeyboardMap {
 public:
  // Saves the map in use.
  KeyboardMap();
  ~KeyboardMap();
  KeyboardMap(const KeyboardMap&) = delete;
  KeyboardMap& operator=(const KeyboardMap&) = delete;

  // Whether the map could be saved, and so will be put back.
  bool saved() const { return saved_; }
  // Switches to an XKB layout ("ru", "gr"), as the user's desktop would.
  bool useLayout(const std::string& layout);
  // Gives every keycode without a symbol one that types nothing, so that no spare keycode
  // is left. False when there was none to begin with.
  bool useUpSpareKeycodes();
  // Whether a key of the map types `keysym` (an X keysym) now.
  bool types(unsigned long keysym) const;

 private:
  textorra::testing::TempFolder folder_;
  std::string savedPath_;
  bool saved_ = false;
  platform::x11::DisplayConnection display_;
};

}  // namespace textorra::e2e
