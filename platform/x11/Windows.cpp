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

}  // namespace textorra::platform::x11
