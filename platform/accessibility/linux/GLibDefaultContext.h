#pragma once

// libatspi attaches its private connection to each application to GLib's default main
// context, whatever context the backend gave it. Only the backend's own thread may use
// those connections: if another thread runs the default context, both read and dispatch
// the same connection and libatspi's state, which crashes now and then. Qt's event loop
// runs the default context on the main thread unless told otherwise.

#include <cstdlib>

namespace textorra {

// Makes a Qt program that uses the AT-SPI backend run Qt's own event loop instead of
// GLib's. Call it before the application object is created.
inline void keepQtOffTheGLibDefaultContext() {
  // Read by Qt when it creates the application's event dispatcher.
  ::setenv("QT_NO_GLIB", "1", 1);
}

}  // namespace textorra
