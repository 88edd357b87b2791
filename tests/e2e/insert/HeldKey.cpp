#include "tests/e2e/insert/HeldKey.h"

#include <array>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace textorra::e2e {

// A plain Xlib connection: the platform's two display helpers cannot both be linked into one
// program yet, and the key poster under test needs one of them.
struct HeldKey::Connection {
  struct Closer {
    void operator()(Display* display) const { XCloseDisplay(display); }
  };
  std::unique_ptr<Display, Closer> display{XOpenDisplay(nullptr)};
};

HeldKey::HeldKey(unsigned long keysym) : connection_(std::make_unique<Connection>()) {
  Display* display = connection_->display.get();
  int unused = 0;
  if (display == nullptr || !XTestQueryExtension(display, &unused, &unused, &unused, &unused)) {
    return;
  }
  keycode_ = XKeysymToKeycode(display, keysym);
  if (keycode_ != 0) {
    XTestFakeKeyEvent(display, keycode_, True, CurrentTime);
    XSync(display, False);
  }
}

HeldKey::~HeldKey() {
  if (keycode_ != 0) {
    Display* display = connection_->display.get();
    XTestFakeKeyEvent(display, keycode_, False, CurrentTime);
    XSync(display, False);
  }
}

bool HeldKey::isDown() const {
  if (keycode_ == 0) {
    return false;
  }
  std::array<char, 32> keymap{};
  XQueryKeymap(connection_->display.get(), keymap.data());
  return (static_cast<unsigned char>(keymap[keycode_ / 8]) >> (keycode_ % 8) & 1) != 0;
}

}  // namespace textorra::e2e
