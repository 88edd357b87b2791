#pragma once

// What the end-to-end tests ask the X server directly, on a connection of their own, to
// check what the backends did: window places and states, the keyboard focus, a second
// client's grabs, the monitor layout. Kept apart from the tests because Xlib's macros
// collide with GoogleTest's names.

#include <QImage>
#include <QRect>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textorra::e2e {

class DesktopProbe {
 public:
  DesktopProbe();
  ~DesktopProbe();
  DesktopProbe(const DesktopProbe&) = delete;
  DesktopProbe& operator=(const DesktopProbe&) = delete;

  bool isConnected() const;

  // The window's top-left corner in root coordinates.
  std::optional<QPoint> rootPosition(unsigned long window) const;
  // The names of the window's _NET_WM_STATE atoms.
  std::vector<std::string> windowStates(unsigned long window) const;
  // The window's _NET_WM_DESKTOP, if set.
  std::optional<unsigned long> desktop(unsigned long window) const;
  // The window that has the keyboard focus (0 for none).
  unsigned long focusedWindow() const;
  // Whether `window` or one of its descendants has the keyboard focus.
  bool hasFocus(unsigned long window) const;
  // The images of the window's _NET_WM_ICON, in the order it lists them; empty when it
  // has none.
  std::vector<QImage> windowIcons(unsigned long window) const;
  // The top-level client window titled `title` (WM_NAME or _NET_WM_NAME), if any.
  std::optional<unsigned long> windowTitled(const std::string& title) const;
  // The title of the top-level client window that holds the keyboard focus, if any.
  std::optional<std::string> focusedWindowTitle() const;
  // The title of the window the window manager names the active one (_NET_ACTIVE_WINDOW),
  // which it may set a moment after the window took the keyboard.
  std::optional<std::string> activeWindowTitle() const;
  // Whether another client holds the keyboard grabbed, as an open pop-up menu does. It
  // never takes the keyboard itself, so it may be asked while a pop-up is still grabbing.
  bool isKeyboardGrabbed() const;
  // Whether a window the window manager does not manage (a pop-up menu) is shown for the
  // program whose WM_CLASS instance is `instance`.
  bool isPopUpShown(const std::string& instance) const;
  // Asks the window manager to activate the window, as a click on it would.
  void activate(unsigned long window) const;

  // Grabs the key with the modifier mask on the root window, as another program holding a
  // shortcut would; true when the server accepted it.
  bool grabKey(unsigned long keysym, unsigned int modifiers);
  void ungrabKey(unsigned long keysym, unsigned int modifiers);
  // The same on a keycode, whatever the keyboard map puts on it.
  bool grabKeycode(unsigned int keycode, unsigned int modifiers);
  void ungrabKeycode(unsigned int keycode, unsigned int modifiers);
  // The keycode the keyboard map puts `keysym` on; 0 when none.
  unsigned int keycode(unsigned long keysym) const;
  // A keycode the keyboard map leaves empty; 0 when there is none.
  unsigned int unusedKeycode() const;
  // Changes the keyboard map (every client is told) so that `keysym` sits on `keycode`
  // alone, until restoreKeyboardMap().
  bool moveKeysym(unsigned long keysym, unsigned int keycode);
  void restoreKeyboardMap();
  // Presses or releases one key through XTest; pressing it again before the release is
  // what a held key's auto-repeat looks like to a client.
  void keyDown(unsigned long keysym) const;
  void keyUp(unsigned long keysym) const;
  // Presses and releases the key (Num Lock, for instance) through XTest.
  void tapKey(unsigned long keysym) const;
  // Holds the keys down in order and lets them go in reverse: {XK_Control_L, XK_n}.
  void chord(std::initializer_list<unsigned long> keysyms) const;
  // Types printable ASCII text on the keyboard map, with Shift where a character needs it.
  void typeText(std::string_view text) const;
  bool isNumLockOn() const;
  // Moves the mouse pointer to root coordinates.
  void movePointer(QPoint point) const;
  // The process whose window a click at the pointer reaches: the _NET_WM_PID of the
  // deepest window under the pointer, or of its nearest ancestor that has one.
  std::optional<unsigned long> processUnderPointer() const;
  // The left mouse button, through XTest.
  void pressButton() const;
  void releaseButton() const;

  // Splits the X screen into monitors (the first is primary) until restoreMonitors().
  bool setMonitors(const std::vector<QRect>& monitors);
  void restoreMonitors();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::vector<unsigned long> monitorNames_;
  // The keyboard map before moveKeysym: keysyms per keycode, then the keysyms.
  int savedKeysymsPerKeycode_ = 0;
  std::vector<unsigned long> savedKeyboardMap_;
};

// Splits the screen for one test and restores the server's own layout afterwards.
class MonitorLayout {
 public:
  MonitorLayout(DesktopProbe& probe, const std::vector<QRect>& monitors)
      : probe_(probe), active_(probe.setMonitors(monitors)) {}
  ~MonitorLayout() { probe_.restoreMonitors(); }
  MonitorLayout(const MonitorLayout&) = delete;
  MonitorLayout& operator=(const MonitorLayout&) = delete;
  bool isActive() const { return active_; }

 private:
  DesktopProbe& probe_;
  bool active_;
};

}  // namespace textorra::e2e
