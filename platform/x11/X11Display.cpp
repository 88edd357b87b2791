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
  // XInitThreads came before any other Xlib call. This call cannot promise that: Qt's xcb
  // platform opens its display through Xlib before any of ours. It need not: libX11 1.8
  // and later call XInitThreads themselves when the library is loaded, and Qt's xcb
  // platform calls it before opening its display. This call only matters with an older
  // libX11 in a process without Qt's xcb platform (an offscreen test), where ours may be
  // the first Xlib call.
  static std::once_flag threadsInitialised;
  std::call_once(threadsInitialised, [] { XInitThreads(); });
  return DisplayConnection(XOpenDisplay(nullptr));
}

}  // namespace textorra::platform::x11
