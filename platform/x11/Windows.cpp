/*
 * Answers questions about windows and the window manager from hints on the root window and from
 * the window tree. The active window comes from the manager's hint when a manager is found, and
 * otherwise from the input focus, traced up to its top level. The same walk finds the frame around
 * a client for its geometry. A window can vanish between two requests, so window lookups run under
 * error traps and report failure as no value or false.
 */
#include "platform/x11/Windows.h"

#include <X11/Xatom.h>

#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Properties.h"

namespace textorra::platform::x11 {

namespace {

// The child of the root window that holds `window`: its top level.
std::optional<Window> topLevelOf(Display* display, Window window) {
  ErrorTrap trap(display);
  const Window root = DefaultRootWindow(display);
  Window current = window;
  // For a client inside a frame, the first pass moves to the frame and the second finds the root
  // as parent and returns the frame. A window directly under the root is returned itself; the root
  // gives none. The limit of 64 bounds the round trips.
  for (int depth = 0; depth < 64 && current != None && current != root; ++depth) {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status status = XQueryTree(display, current, &rootReturn, &parent, &children, &count);
    const XPointer<Window> owned(children);
    if (trap.sync() || status == 0) {
      return std::nullopt;
    }
    if (parent == root) {
      return current;
    }
    current = parent;
  }
  return std::nullopt;
}

}  // namespace

bool hasWindowManager(Display* display) {
  const auto check = cardinals(display, DefaultRootWindow(display),
                               atom(display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
  // The property can outlive a manager that crashed, so the window it names must still exist.
  return check && !check->empty() && (*check)[0] != None &&
         windowExists(display, static_cast<Window>((*check)[0]));
}

bool windowManagerSupports(Display* display, const char* hint) {
  const auto supported =
      cardinals(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTED"), XA_ATOM);
  if (!supported) {
    return false;
  }
  const Atom wanted = atom(display, hint);
  for (const unsigned long item : *supported) {
    if (item == wanted) {
      return true;
    }
  }
  return false;
}

std::optional<Window> activeWindow(Display* display) {
  if (hasWindowManager(display)) {
    const auto active = cardinals(display, DefaultRootWindow(display),
                                  atom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
    // With a manager present its answer is final: when it names no window, the input focus is not
    // consulted.
    if (!active || active->empty() || (*active)[0] == None) {
      return std::nullopt;
    }
    return static_cast<Window>((*active)[0]);
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot) {
    return std::nullopt;
  }
  return topLevelOf(display, focus);
}

std::optional<pid_t> processOf(Display* display, Window window) {
  const auto pid = cardinals(display, window, atom(display, "_NET_WM_PID"), XA_CARDINAL);
  if (!pid || pid->empty() || (*pid)[0] == 0) {
    return std::nullopt;
  }
  return static_cast<pid_t>((*pid)[0]);
}

bool windowExists(Display* display, Window window) {
  ErrorTrap trap(display);
  XWindowAttributes attributes;
  const Status status = XGetWindowAttributes(display, window, &attributes);
  return !trap.sync() && status != 0;
}

std::optional<ClientGeometry> geometryOf(Display* display, Window window) {
  ErrorTrap trap(display);
  const Window root = DefaultRootWindow(display);
  // The window's area on the root, with its border when asked.
  const auto shown = [&](Window shownWindow, bool withBorder) -> std::optional<ShownGeometry> {
    XWindowAttributes attributes;
    Window child = None;
    int x = 0;
    int y = 0;
    if (XGetWindowAttributes(display, shownWindow, &attributes) == 0 ||
        XTranslateCoordinates(display, shownWindow, root, 0, 0, &x, &y, &child) == 0) {
      return std::nullopt;
    }
    // The translated origin lies inside the border. With a border of 2, an area of 300 by 200 at
    // (100, 50) becomes 304 by 204 at (98, 48).
    const int border = withBorder ? attributes.border_width : 0;
    return ShownGeometry{x - border, y - border, attributes.width + 2 * border,
                         attributes.height + 2 * border};
  };
  const auto client = shown(window, false);
  const auto frameWindow = topLevelOf(display, window);
  const auto frame = frameWindow ? shown(*frameWindow, true) : std::nullopt;
  // topLevelOf sets a trap of its own, which takes the errors raised there, so they show here only
  // as a missing frame.
  if (trap.sync() || !client || !frame) {
    return std::nullopt;
  }
  return ClientGeometry{*client, *frame};
}

}  // namespace textorra::platform::x11
