/*
 * Drives and watches the X desktop over one display connection: it types keys through XTest, polls
 * the focus, asks the window manager to activate a window and follows tray icons as they are moved
 * into the tray. Connection holds the display and the atoms interned once by the constructor, and
 * its lookups climb from a window through its parents to find a title or a process.
 * waitForTrayIcon depends on events that startWatchingEmbedding selects on the root, so that call
 * has to come before the icon is embedded.
 */
#include "bench/user/DesktopObserver.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include "platform/x11/Properties.h"

namespace textorra::bench {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// Windows that go away while they are asked about are expected here: a window the
// figures program looks at belongs to another process.
int ignoreErrors(Display*, XErrorEvent*) {
  // Xlib's default handler ends the process on a protocol error. With this one the failed request
  // just reports failure to its caller; Xlib ignores the value returned here.
  return 0;
}

constexpr auto kFocusPoll = std::chrono::microseconds(250);
constexpr auto kEmbeddedPoll = std::chrono::microseconds(250);

}  // namespace

struct DesktopObserver::Connection {
  // Null until the constructor has opened it. unique_ptr skips its deleter for null, so a failed
  // open closes nothing.
  std::unique_ptr<Display, DisplayCloser> display;
  Window root = 0;
  Atom wmPid = 0;
  Atom traySelection = 0;
  Atom wmName = 0;
  Atom clientList = 0;
  Atom activeWindow = 0;

  // The window's _NET_WM_NAME; none when it has none.
  std::optional<std::string> titleOf(Window window) const {
    return platform::x11::text(display.get(), window, wmName);
  }

  // The title of `window` or of the nearest ancestor that has one.
  std::optional<std::string> owningTitle(Window window) const {
    // The focus may sit on a child window while the title belongs to the top-level one, hence the
    // climb. It ends at the root, after 32 levels, or when a parent cannot be read, for example
    // because the window has gone.
    for (int depth = 0; window != 0 && window != root && depth < 32; ++depth) {
      if (auto title = titleOf(window)) {
        return title;
      }
      const auto parent = parentOf(window);
      if (!parent) {
        return std::nullopt;
      }
      window = *parent;
    }
    return std::nullopt;
  }

  // The window manager's managed windows (_NET_CLIENT_LIST).
  std::vector<Window> clients() const {
    return platform::x11::cardinals(display.get(), root, clientList, XA_WINDOW)
        .value_or(std::vector<Window>());
  }

  std::optional<pid_t> pidOf(Window window) const {
    const auto pid = platform::x11::cardinals(display.get(), window, wmPid, XA_CARDINAL);
    // The property should hold exactly one number; any other length counts as naming no process.
    if (!pid || pid->size() != 1) {
      return std::nullopt;
    }
    return static_cast<pid_t>(pid->front());
  }

  std::optional<Window> parentOf(Window window) const {
    Window rootOfTree = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display.get(), window, &rootOfTree, &parent, &children, &count) == 0) {
      return std::nullopt;
    }
    // Xlib allocates the list of children, which has to be released even though only the parent is
    // wanted.
    const platform::x11::XPointer<Window> freed(children);
    return parent;
  }

  // The process of `window` or of the nearest ancestor that names one.
  std::optional<pid_t> owningPid(Window window) const {
    for (int depth = 0; window != 0 && window != root && depth < 32; ++depth) {
      if (const auto pid = pidOf(window)) {
        return pid;
      }
      const auto parent = parentOf(window);
      if (!parent) {
        return std::nullopt;
      }
      window = *parent;
    }
    return std::nullopt;
  }

  // Whether `window` or one of its ancestors belongs to `pid`.
  bool isInside(Window window, pid_t pid) const {
    for (int depth = 0; window != 0 && window != root && depth < 32; ++depth) {
      // A window without the property yields an empty optional, which equals no pid, so the climb
      // simply continues.
      if (pidOf(window) == pid) {
        return true;
      }
      const auto parent = parentOf(window);
      if (!parent) {
        return false;
      }
      window = *parent;
    }
    return false;
  }

  bool isViewable(Window window) const {
    XWindowAttributes attributes{};
    // IsViewable requires the ancestors to be mapped too, so a window mapped inside a hidden
    // parent does not count yet.
    return XGetWindowAttributes(display.get(), window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
  }

  // Sends modifier down, key down, key up, modifier up, the order a keyboard would produce.
  // `pressed` is taken after the press is queued and just before the flush that sends it, so a
  // latency measured from it includes the way to the server. The releases follow in a second
  // flush.
  void tap(const std::optional<KeySym>& modifier, KeySym key, Clock::time_point& pressed) const {
    Display* d = display.get();
    const KeyCode keyCode = XKeysymToKeycode(d, key);
    if (modifier) {
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, *modifier), True, CurrentTime);
    }
    XTestFakeKeyEvent(d, keyCode, True, CurrentTime);
    pressed = Clock::now();
    XFlush(d);
    XTestFakeKeyEvent(d, keyCode, False, CurrentTime);
    if (modifier) {
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, *modifier), False, CurrentTime);
    }
    XFlush(d);
  }
};

DesktopObserver::DesktopObserver() : connection_(std::make_unique<Connection>()) {
  connection_->display.reset(XOpenDisplay(nullptr));
  Display* display = connection_->display.get();
  if (display == nullptr) {
    throw std::runtime_error("no X display: run inside scripts/with-desktop");
  }
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  // A throw here still closes the display, because connection_ is already constructed and is
  // destroyed with its contents.
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    throw std::runtime_error("the X server has no XTest extension");
  }
  // Xlib keeps one error handler per process, so this applies to every display connection in the
  // program.
  XSetErrorHandler(ignoreErrors);
  connection_->root = DefaultRootWindow(display);
  connection_->wmPid = XInternAtom(display, "_NET_WM_PID", False);
  connection_->wmName = XInternAtom(display, "_NET_WM_NAME", False);
  connection_->clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
  connection_->activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  // The selection is named after the screen: screen 0 gives "_NET_SYSTEM_TRAY_S0".
  const std::string tray = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  connection_->traySelection = XInternAtom(display, tray.c_str(), False);
}

DesktopObserver::~DesktopObserver() = default;

Clock::time_point DesktopObserver::pressOpenPickerShortcut() {
  Clock::time_point pressed;
  connection_->tap(XK_Control_L, XK_space, pressed);
  return pressed;
}

Clock::time_point DesktopObserver::pressReturn() {
  Clock::time_point pressed;
  connection_->tap(std::nullopt, XK_Return, pressed);
  return pressed;
}

std::optional<Clock::time_point> DesktopObserver::waitForFocus(pid_t pid,
                                                               Clock::time_point deadline) {
  // Each poll is one round trip to the server; the owner of a focused window is looked up
  // only when the focus has moved.
  Window last = None;
  bool lastIsTarget = false;
  while (Clock::now() < deadline) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(connection_->display.get(), &focus, &revert);
    // Taken before the owner is looked up, so the round trips of that lookup do not count towards
    // the measured time.
    const Clock::time_point seen = Clock::now();
    if (focus != last) {
      last = focus;
      // None and PointerRoot are special focus values rather than windows, so there is no property
      // to ask them for.
      lastIsTarget = focus != None && focus != PointerRoot && connection_->owningPid(focus) == pid;
    }
    if (lastIsTarget) {
      return seen;
    }
    std::this_thread::sleep_for(kFocusPoll);
  }
  return std::nullopt;
}

bool DesktopObserver::activate(pid_t pid) {
  Display* display = connection_->display.get();
  for (const Window client : connection_->clients()) {
    // The first viewable window of the process in the client list is used. A true result means
    // that the request was sent, not that the focus has moved; waitForFocus can tell that.
    if (connection_->pidOf(client) != pid || !connection_->isViewable(client)) {
      continue;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = connection_->activeWindow;
    event.xclient.format = 32;
    // Source 2: a pager, which the window manager obeys without second thoughts.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    // Activation requests go to the root window with these masks, because that is where a window
    // manager listens for them.
    XSendEvent(display, connection_->root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
    return true;
  }
  return false;
}

void DesktopObserver::clearFocusedField() {
  Clock::time_point pressed;
  connection_->tap(XK_Control_L, XK_a, pressed);
  connection_->tap(std::nullopt, XK_BackSpace, pressed);
}

std::optional<Clock::time_point> DesktopObserver::waitForFocusedTitle(const std::string& prefix,
                                                                      Clock::time_point deadline) {
  while (Clock::now() < deadline) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(connection_->display.get(), &focus, &revert);
    if (focus != None && focus != PointerRoot) {
      const auto title = connection_->owningTitle(focus);
      // The title is read again on each poll, unlike the owner in waitForFocus, since it can
      // change while the focus stays put. The time is taken after the read because only the read
      // reveals the change.
      const Clock::time_point seen = Clock::now();
      if (title && title->starts_with(prefix)) {
        return seen;
      }
    }
    std::this_thread::sleep_for(kFocusPoll);
  }
  return std::nullopt;
}

bool DesktopObserver::hasTrayHost() {
  return XGetSelectionOwner(connection_->display.get(), connection_->traySelection) != None;
}

void DesktopObserver::startWatchingEmbedding() {
  Display* display = connection_->display.get();
  // A tray icon starts as a child of the root window; the root hears when it is moved.
  XSelectInput(display, connection_->root, SubstructureNotifyMask);
  // Waits until the server has processed the selection, and the True discards the events queued so
  // far, so earlier moves are not mistaken for new ones.
  XSync(display, True);
}

// Works in two stages: it takes events until one shows a window of `pid` landing inside
// `trayHost`, then polls that window until it is viewable, since being embedded and being visible
// can come at different times.
std::optional<Clock::time_point> DesktopObserver::waitForTrayIcon(pid_t pid, pid_t trayHost,
                                                                  Clock::time_point deadline) {
  Display* display = connection_->display.get();
  std::optional<Window> icon;
  while (Clock::now() < deadline) {
    while (!icon && XPending(display) > 0) {
      XEvent event{};
      XNextEvent(display, &event);
      if (event.type == ReparentNotify && connection_->pidOf(event.xreparent.window) == pid &&
          connection_->isInside(event.xreparent.parent, trayHost)) {
        icon = event.xreparent.window;
      }
    }
    if (icon) {
      if (connection_->isViewable(*icon)) {
        return Clock::now();
      }
      std::this_thread::sleep_for(kEmbeddedPoll);
      continue;
    }
    // Sleeps until the connection has something to read, but for 5 ms at most, so the deadline is
    // checked even when no event arrives.
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    ::poll(&descriptor, 1, 5);
  }
  return std::nullopt;
}

}  // namespace textorra::bench
