#include "platform/x11/X11Display.h"

#include <mutex>

#include <X11/Xlib.h>

namespace textorra::platform::x11 {

void DisplayCloser::operator()(_XDisplay* display) const {
  XCloseDisplay(display);
}

DisplayConnection openDisplay() {
  // Our connections are used from more than one thread (the workspace's watcher, the
  // callers of the workspace, the main thread), and Xlib only locks its shared state when
  // XInitThreads came before any other Xlib call. Every Xlib use of ours starts here and Qt
  // talks to the server through xcb, so this is the one place that can guarantee it.
  static std::once_flag threadsInitialised;
  std::call_once(threadsInitialised, [] { XInitThreads(); });
  return DisplayConnection(XOpenDisplay(nullptr));
}

}  // namespace textorra::platform::x11
