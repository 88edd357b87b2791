/*
 * Watches and drives an X desktop over a connection of its own, so that tests see it as another
 * client would. Answers come from window properties, the window tree and the server's focus and
 * pointer, while input is faked through XTest. Requests that may fail because a window has gone or
 * a grab is taken mostly run under an ErrorTrap, whose sync() tells whether an error came back.
 * Changes to monitors and the keyboard map are remembered, and the destructor takes them back.
 * Callers check isConnected() first, since the other methods hand the display to Xlib as it is.
 */
#include "tests/e2e/support/DesktopProbe.h"

#include <cstring>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/Properties.h"
#include "platform/x11/X11Display.h"

namespace textorra::e2e {

namespace x11 = platform::x11;

// Keeps the Xlib types out of the class's own declaration. The display is null when it could not
// be opened, and root() and atom() must not be called then.
struct DesktopProbe::Connection {
  x11::DisplayConnection display = x11::openDisplay();
  Display* get() const { return display.get(); }
  Window root() const { return DefaultRootWindow(display.get()); }
  Atom atom(const char* name) const { return XInternAtom(display.get(), name, False); }

  // The 32-bit items of a property (atoms, windows, cardinals).
  std::vector<unsigned long> longs(Window window, Atom property, Atom type) const {
    // A property that cannot be read gives the same empty list as one without items, so callers
    // cannot tell the two apart.
    return x11::cardinals(get(), window, property, type).value_or(std::vector<unsigned long>());
  }

  // The X server's current time: the time it stamps on a change of a property.
  Time serverTime() const {
    // The window selects property changes as it is created, so the event for the change below
    // cannot be missed. It is never mapped and so never shows.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window stamp = XCreateWindow(get(), root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                       CWEventMask, &attributes);
    // Appending nothing leaves the value as it is but still makes the server send a PropertyNotify
    // with its time.
    XChangeProperty(get(), stamp, atom("_TEXTORRA_PROBE_TIME"), XA_STRING, 8, PropModeAppend,
                    nullptr, 0);
    XEvent event;
    // Blocks until the event is there and takes only this window's, leaving other events in the
    // queue.
    XWindowEvent(get(), stamp, PropertyChangeMask, &event);
    XDestroyWindow(get(), stamp);
    return event.xproperty.time;
  }

  std::string title(Window window) const {
    // The UTF-8 name goes first, and the older WM_NAME is asked only when it is missing. A window
    // with neither has an empty title.
    if (auto name = x11::text(get(), window, atom("_NET_WM_NAME"))) {
      return *name;
    }
    char* name = nullptr;
    if (XFetchName(get(), window, &name) != 0 && name != nullptr) {
      const x11::XPointer<char> owned(name);
      return owned.get();
    }
    return {};
  }
};

DesktopProbe::DesktopProbe() : connection_(std::make_unique<Connection>()) {}

// Monitors and the keyboard map belong to the server and would outlast this connection, so the
// next test would run with them.
DesktopProbe::~DesktopProbe() {
  if (isConnected()) {
    restoreMonitors();
    restoreKeyboardMap();
  }
}

bool DesktopProbe::isConnected() const {
  return connection_->display != nullptr;
}

// Translates the window's own origin into root coordinates. A window that no longer exists raises
// an X error, which the trap turns into nullopt.
std::optional<QPoint> DesktopProbe::rootPosition(unsigned long window) const {
  int x = 0;
  int y = 0;
  Window child = 0;
  x11::ErrorTrap trap(connection_->get());
  const Bool sameScreen =
      XTranslateCoordinates(connection_->get(), window, connection_->root(), 0, 0, &x, &y, &child);
  if (trap.sync() || !sameScreen) {
    return std::nullopt;
  }
  return QPoint(x, y);
}

std::vector<std::string> DesktopProbe::windowStates(unsigned long window) const {
  std::vector<std::string> names;
  for (const unsigned long state :
       connection_->longs(window, connection_->atom("_NET_WM_STATE"), XA_ATOM)) {
    char* name = XGetAtomName(connection_->get(), state);
    if (name != nullptr) {
      const x11::XPointer<char> owned(name);
      names.emplace_back(owned.get());
    }
  }
  return names;
}

std::optional<unsigned long> DesktopProbe::desktop(unsigned long window) const {
  const auto values = connection_->longs(window, connection_->atom("_NET_WM_DESKTOP"), XA_CARDINAL);
  if (values.size() != 1) {
    return std::nullopt;
  }
  // Items have 32 bits but travel in longs. If one with all bits set arrives sign-extended, the
  // mask makes it 4294967295 again.
  return values.front() & 0xFFFFFFFFUL;
}

// The result need not be a window: it can also be None or PointerRoot, which hasFocus() sorts out
// before it walks.
unsigned long DesktopProbe::focusedWindow() const {
  Window focus = 0;
  int revertTo = 0;
  XGetInputFocus(connection_->get(), &focus, &revertTo);
  return focus;
}

// The focus may sit on a child of the window in question, so this climbs from the focused window
// towards the root. With the focus on a direct child, the first round misses and the second finds
// the window as its parent.
bool DesktopProbe::hasFocus(unsigned long window) const {
  Window current = focusedWindow();
  x11::ErrorTrap trap(connection_->get());
  while (current != 0 && current != PointerRoot && current != connection_->root()) {
    if (current == window) {
      return true;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(connection_->get(), current, &root, &parent, &children, &count) == 0) {
      return false;
    }
    const x11::XPointer<Window> owned(children);
    current = parent;
  }
  return false;
}

std::vector<QImage> DesktopProbe::windowIcons(unsigned long window) const {
  // Width, height, then that many ARGB pixels, for each image. Large enough for 512².
  constexpr long kMostItems = 1L << 20;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  x11::ErrorTrap trap(connection_->get());
  const int status = XGetWindowProperty(
      connection_->get(), window, connection_->atom("_NET_WM_ICON"), 0, kMostItems, False,
      XA_CARDINAL, &actualType, &format, &count, &remaining, &raw);
  const x11::XPointer<unsigned char> data(raw);
  std::vector<QImage> images;
  if (trap.sync() || status != Success || actualType != XA_CARDINAL || format != 32 || !data) {
    return images;
  }
  // Xlib hands 32-bit items over as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(data.get());
  std::size_t at = 0;
  while (at + 2 <= count) {
    const unsigned long width = items[at];
    const unsigned long height = items[at + 1];
    at += 2;
    // Stops at an image whose pixels are not all there. A 2 by 2 icon takes six items: with a
    // count of 6, four pixels are left after the sizes and it is read, with a count of 5 only
    // three are left and the loop ends. Images read before that are kept.
    if (width == 0 || height == 0 || width * height > count - at) {
      break;
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    for (unsigned long y = 0; y < height; ++y) {
      for (unsigned long x = 0; x < width; ++x) {
        image.setPixel(static_cast<int>(x), static_cast<int>(y),
                       static_cast<QRgb>(items[at + y * width + x] & 0xFFFFFFFFUL));
      }
    }
    at += width * height;
    images.push_back(std::move(image));
  }
  return images;
}

// Searches the list that the window manager keeps on the root, so pop-ups it does not manage are
// not found. If several windows share the title, the first in the list wins.
std::optional<unsigned long> DesktopProbe::windowTitled(const std::string& title) const {
  for (const unsigned long window :
       connection_->longs(connection_->root(), connection_->atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
    if (connection_->title(window) == title) {
      return window;
    }
  }
  return std::nullopt;
}

// Asks each managed window whether the focus is in it, because the focused window itself may be an
// untitled child.
std::optional<std::string> DesktopProbe::focusedWindowTitle() const {
  for (const unsigned long window :
       connection_->longs(connection_->root(), connection_->atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
    if (hasFocus(window)) {
      return connection_->title(window);
    }
  }
  return std::nullopt;
}

// This is the window manager's view, while focusedWindowTitle() goes by the server's focus. The
// two can differ for a moment while the activation is under way.
std::optional<std::string> DesktopProbe::activeWindowTitle() const {
  const std::vector<unsigned long> active =
      connection_->longs(connection_->root(), connection_->atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
  if (active.empty() || active.front() == None) {
    return std::nullopt;
  }
  return connection_->title(active.front());
}

bool DesktopProbe::isKeyboardGrabbed() const {
  // A grab that asks for a time the server has not reached yet is only ever refused: with
  // AlreadyGrabbed while another client holds the keyboard, with GrabInvalidTime otherwise.
  // Taking the keyboard even for a moment would make a pop-up that grabs it just then fail
  // to get it, and keep it without the keyboard while it is shown.
  constexpr Time kAheadMs = 60 * 1000;
  // Server time is a 32-bit count of milliseconds that wraps: from 4294967295, a minute ahead is
  // 59999.
  const Time future = (connection_->serverTime() + kAheadMs) & 0xFFFFFFFFUL;
  const int status = XGrabKeyboard(connection_->get(), connection_->root(), False, GrabModeAsync,
                                   GrabModeAsync, future);
  // Should the grab be granted after all, it is given back at once, so that the question does not
  // leave the keyboard taken.
  if (status == GrabSuccess) {
    XUngrabKeyboard(connection_->get(), CurrentTime);
    XSync(connection_->get(), False);
  }
  return status == AlreadyGrabbed;
}

// Pop-ups bypass the window manager and are missing from its client list, so this goes through the
// root's children and keeps those that are viewable and override-redirect. The name compared is
// the instance part of WM_CLASS, not the class.
bool DesktopProbe::isPopUpShown(const std::string& instance) const {
  Display* display = connection_->get();
  x11::ErrorTrap trap(display);
  Window root = 0;
  Window parent = 0;
  Window* raw = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, connection_->root(), &root, &parent, &raw, &count) == 0) {
    return false;
  }
  const x11::XPointer<Window> children(raw);
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // A window can go away between the listing and this call. It is skipped, and the trap catches
    // the error it raises.
    if (XGetWindowAttributes(display, children.get()[i], &attributes) == 0 ||
        attributes.map_state != IsViewable || !attributes.override_redirect) {
      continue;
    }
    XClassHint hint{};
    if (XGetClassHint(display, children.get()[i], &hint) != 0) {
      const x11::XPointer<char> name(hint.res_name);
      const x11::XPointer<char> className(hint.res_class);
      if (name && instance == name.get()) {
        trap.sync();
        return true;
      }
    }
  }
  trap.sync();
  return false;
}

// Asks the window manager through a message to the root, as taskbars do. XSync makes sure only
// that the server has the message, not that the window manager has acted, so callers still wait
// for hasFocus().
void DesktopProbe::activate(unsigned long window) const {
  XEvent event;
  // The fields not set below must be zero; the third data item, for instance, then says that the
  // sender has no active window.
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = connection_->atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // a request of the user
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(connection_->get(), connection_->root(), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(connection_->get(), False);
}

bool DesktopProbe::grabKey(unsigned long keysym, unsigned int modifiers) {
  const KeyCode keycode = XKeysymToKeycode(connection_->get(), keysym);
  x11::ErrorTrap trap(connection_->get());
  XGrabKey(connection_->get(), keycode, modifiers, connection_->root(), False, GrabModeAsync,
           GrabModeAsync);
  // XGrabKey does not report a refusal itself. It arrives later as an X error, so the answer is
  // known only after the sync.
  return keycode != 0 && !trap.sync();
}

// The keysym is looked up again, so the keyboard map must be the one grabKey() saw, or a different
// key is released. After moveKeysym(), ungrabKeycode() is the one that fits.
void DesktopProbe::ungrabKey(unsigned long keysym, unsigned int modifiers) {
  const KeyCode keycode = XKeysymToKeycode(connection_->get(), keysym);
  XUngrabKey(connection_->get(), keycode, modifiers, connection_->root());
  XSync(connection_->get(), False);
}

// Takes the keycode itself, for a key that has no keysym yet and so cannot be found by one.
bool DesktopProbe::grabKeycode(unsigned int keycode, unsigned int modifiers) {
  x11::ErrorTrap trap(connection_->get());
  XGrabKey(connection_->get(), static_cast<int>(keycode), modifiers, connection_->root(), False,
           GrabModeAsync, GrabModeAsync);
  return !trap.sync();
}

void DesktopProbe::ungrabKeycode(unsigned int keycode, unsigned int modifiers) {
  XUngrabKey(connection_->get(), static_cast<int>(keycode), modifiers, connection_->root());
  XSync(connection_->get(), False);
}

unsigned int DesktopProbe::keycode(unsigned long keysym) const {
  return XKeysymToKeycode(connection_->get(), keysym);
}

// Searches from the highest keycode down for one without any keysym. X keycodes start at 8, so 0
// can stand for none.
unsigned int DesktopProbe::unusedKeycode() const {
  int first = 0;
  int last = 0;
  XDisplayKeycodes(connection_->get(), &first, &last);
  for (int keycode = last; keycode >= first; --keycode) {
    int perKeycode = 0;
    const x11::XPointer<KeySym> keysyms(
        XGetKeyboardMapping(connection_->get(), static_cast<KeyCode>(keycode), 1, &perKeycode));
    bool empty = true;
    for (int i = 0; keysyms && i < perKeycode; ++i) {
      empty = empty && keysyms.get()[i] == NoSymbol;
    }
    if (empty) {
      return static_cast<unsigned int>(keycode);
    }
  }
  return 0;
}

// Reads the whole map, takes the keysym off every key that has it, puts it on the given one and
// writes the map back. The server then tells all clients that the map has changed. The keycode
// must lie in the display's range, since it is used as an index.
bool DesktopProbe::moveKeysym(unsigned long keysym, unsigned int keycode) {
  Display* display = connection_->get();
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int perKeycode = 0;
  const x11::XPointer<KeySym> current(
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode));
  if (!current || perKeycode <= 0) {
    return false;
  }
  std::vector<KeySym> map(current.get(), current.get() + (last - first + 1) * perKeycode);
  // Only the first move saves the map, so that after several moves the restore still goes back to
  // the state before them all.
  if (savedKeyboardMap_.empty()) {
    savedKeysymsPerKeycode_ = perKeycode;
    savedKeyboardMap_.assign(map.begin(), map.end());
  }
  for (KeySym& entry : map) {
    if (entry == keysym) {
      entry = NoSymbol;
    }
  }
  // The map is one flat table with a row for each keycode. With a first keycode of 8 and 7 keysyms
  // per keycode, keycode 200 starts at (200 - 8) * 7 = 1344.
  const auto row = static_cast<std::size_t>((static_cast<int>(keycode) - first) * perKeycode);
  for (int i = 0; i < perKeycode; ++i) {
    // The first two columns are the plain and the shifted level, so the key gives the same keysym
    // with Shift held.
    map[row + static_cast<std::size_t>(i)] = i < 2 ? keysym : NoSymbol;
  }
  x11::ErrorTrap trap(display);
  XChangeKeyboardMapping(display, first, perKeycode, map.data(), last - first + 1);
  return !trap.sync();
}

void DesktopProbe::restoreKeyboardMap() {
  if (savedKeyboardMap_.empty()) {
    return;
  }
  int first = 0;
  int last = 0;
  XDisplayKeycodes(connection_->get(), &first, &last);
  std::vector<KeySym> map(savedKeyboardMap_.begin(), savedKeyboardMap_.end());
  // The row width must be the saved one, because the saved table was laid out with it.
  XChangeKeyboardMapping(connection_->get(), first, savedKeysymsPerKeycode_, map.data(),
                         last - first + 1);
  XSync(connection_->get(), False);
  // An empty map means that nothing has been changed. A second call, such as the destructor's,
  // then does nothing, and a later move saves afresh.
  savedKeyboardMap_.clear();
}

// The key stays down in the server until keyUp() is called for it, and affects what other clients
// receive until then.
void DesktopProbe::keyDown(unsigned long keysym) const {
  XTestFakeKeyEvent(connection_->get(), XKeysymToKeycode(connection_->get(), keysym), True,
                    CurrentTime);
  XSync(connection_->get(), False);
}

void DesktopProbe::keyUp(unsigned long keysym) const {
  XTestFakeKeyEvent(connection_->get(), XKeysymToKeycode(connection_->get(), keysym), False,
                    CurrentTime);
  XSync(connection_->get(), False);
}

void DesktopProbe::tapKey(unsigned long keysym) const {
  const KeyCode keycode = XKeysymToKeycode(connection_->get(), keysym);
  XTestFakeKeyEvent(connection_->get(), keycode, True, CurrentTime);
  XTestFakeKeyEvent(connection_->get(), keycode, False, CurrentTime);
  XSync(connection_->get(), False);
}

void DesktopProbe::chord(std::initializer_list<unsigned long> keysyms) const {
  std::vector<KeyCode> pressed;
  for (const unsigned long keysym : keysyms) {
    pressed.push_back(XKeysymToKeycode(connection_->get(), keysym));
    XTestFakeKeyEvent(connection_->get(), pressed.back(), True, CurrentTime);
  }
  // Released in reverse, so that modifiers given first enclose the key: Control, Shift, Space goes
  // up as Space, Shift, Control.
  for (auto keycode = pressed.rbegin(); keycode != pressed.rend(); ++keycode) {
    XTestFakeKeyEvent(connection_->get(), *keycode, False, CurrentTime);
  }
  XSync(connection_->get(), False);
}

void DesktopProbe::typeText(std::string_view text) const {
  Display* display = connection_->get();
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  for (const char character : text) {
    // Printable ASCII characters are their own keysyms; a line break is Return.
    const KeySym keysym = character == '\n' ? XK_Return : static_cast<KeySym>(character);
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    // No key gives this character, so it is left out and the typed text is shorter than the one
    // passed in.
    if (keycode == 0) {
      continue;
    }
    // Shift is needed when the key's plain level is a different keysym. For 'A' the plain level is
    // 'a', so Shift is held; for 'a' it is not.
    const bool shifted = XkbKeycodeToKeysym(display, keycode, 0, 0) != keysym;
    if (shifted) {
      XTestFakeKeyEvent(display, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    if (shifted) {
      XTestFakeKeyEvent(display, shift, False, CurrentTime);
    }
  }
  XSync(display, False);
}

bool DesktopProbe::isNumLockOn() const {
  XkbStateRec state;
  if (XkbGetState(connection_->get(), XkbUseCoreKbd, &state) != Success) {
    return false;
  }
  // Which modifier Num Lock uses depends on the keyboard map, so it is looked up. A mask of zero
  // means that no modifier has it, and the answer is then false.
  const unsigned int mask = x11::numLockMask(connection_->get());
  return mask != 0 && (state.locked_mods & mask) != 0;
}

void DesktopProbe::movePointer(QPoint point) const {
  // A screen number of -1 stands for the screen the pointer is on.
  XTestFakeMotionEvent(connection_->get(), -1, point.x(), point.y(), CurrentTime);
  XSync(connection_->get(), False);
}

// Follows the child under the pointer from the root down to the innermost window and then looks
// for a process id on the way back up. The innermost goes first because a window manager may wrap
// a client in a frame of its own, and the client's id should win over the frame's.
std::optional<unsigned long> DesktopProbe::processUnderPointer() const {
  Display* display = connection_->get();
  std::vector<Window> path{connection_->root()};
  for (;;) {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    x11::ErrorTrap trap(display);
    const Bool found =
        XQueryPointer(display, path.back(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    // A window that vanishes on the way ends the descent, and the windows found so far are still
    // searched.
    if (trap.sync() || !found || child == None) {
      break;
    }
    path.push_back(child);
  }
  for (auto window = path.rbegin(); window != path.rend(); ++window) {
    const auto pid = connection_->longs(*window, connection_->atom("_NET_WM_PID"), XA_CARDINAL);
    if (!pid.empty()) {
      return pid.front();
    }
  }
  return std::nullopt;
}

void DesktopProbe::pressButton() const {
  XTestFakeButtonEvent(connection_->get(), 1, True, CurrentTime);
  XSync(connection_->get(), False);
}

void DesktopProbe::releaseButton() const {
  XTestFakeButtonEvent(connection_->get(), 1, False, CurrentTime);
  XSync(connection_->get(), False);
}

bool DesktopProbe::setMonitors(const std::vector<QRect>& monitors) {
  Display* display = connection_->get();
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  // Monitors can be set from RandR 1.5 on, so 1.4 is turned down while 1.5 and 2.0 pass.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5)) {
    return false;
  }
  const std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
      XRRGetScreenResourcesCurrent(display, connection_->root()), &XRRFreeScreenResources);
  if (!resources || resources->noutput < 1) {
    return false;
  }
  x11::ErrorTrap trap(display);
  for (std::size_t index = 0; index < monitors.size(); ++index) {
    const QRect& rect = monitors[index];
    const bool primary = index == 0;
    // Only the first monitor gets an output, since an output belongs to one monitor at a time. The
    // others are made without any.
    const x11::XPointer<XRRMonitorInfo> monitor(XRRAllocateMonitor(display, primary ? 1 : 0));
    if (!monitor) {
      return false;
    }
    const std::string name = "TEXTORRA-TEST-" + std::to_string(index);
    monitor->name = connection_->atom(name.c_str());
    monitor->primary = primary ? True : False;
    monitor->automatic = False;
    monitor->x = rect.x();
    monitor->y = rect.y();
    monitor->width = rect.width();
    monitor->height = rect.height();
    // The size in millimetres is a quarter of that in pixels: 1920 pixels become 480 mm, about 102
    // dpi.
    monitor->mwidth = rect.width() / 4;
    monitor->mheight = rect.height() / 4;
    if (primary) {
      monitor->outputs[0] = resources->outputs[0];
    }
    XRRSetMonitor(display, connection_->root(), monitor.get());
    // Noted before it is known whether the server accepted the monitor, so that restoreMonitors()
    // also clears up after a call that failed halfway.
    monitorNames_.push_back(monitor->name);
  }
  return !trap.sync();
}

void DesktopProbe::restoreMonitors() {
  x11::ErrorTrap trap(connection_->get());
  for (const unsigned long name : monitorNames_) {
    XRRDeleteMonitor(connection_->get(), connection_->root(), name);
  }
  // The result is dropped on purpose: a name may belong to a monitor the server refused, and
  // deleting that one raises an error.
  trap.sync();
  monitorNames_.clear();
}

}  // namespace textorra::e2e
