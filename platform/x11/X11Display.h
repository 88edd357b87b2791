#pragma once

// An owned Xlib display connection, declared without Xlib's headers so that public
// headers of the X11 backends can hold one (Xlib's macros collide with Qt's names).

#include <memory>

struct _XDisplay;

namespace textorra::platform::x11 {

struct DisplayCloser {
  void operator()(_XDisplay* display) const;
};
using DisplayConnection = std::unique_ptr<_XDisplay, DisplayCloser>;

// A connection of our own to the display in $DISPLAY; null when it cannot be opened.
// Every backend opens its connections here.
DisplayConnection openDisplay();

}  // namespace textorra::platform::x11
