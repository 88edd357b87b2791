/*
 * Asks the window manager, over an X connection separate from Qt's, to keep a window above others,
 * on every desktop and out of task bars and pagers. open() yields an object only on Qt's xcb
 * platform with a reachable display. markShown() sends three requests under one error trap; it
 * does nothing without a window manager, and the window must be managed by then for the requests
 * to count.
 */
#include "platform/screens/linux/X11PanelWindow.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <array>

#include <X11/Xatom.h>

#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Properties.h"
#include "platform/x11/Windows.h"

namespace textorra::platform {

namespace {

Q_LOGGING_CATEGORY(lcPanel, "textorra.screens.panel")

using x11::atom;

constexpr long kAllDesktops = 0xFFFFFFFF;
constexpr long kStateAdd = 1;
constexpr long kSourceUser = 2;  // a request on the user's behalf (EWMH source indication)

// EWMH wants such requests sent to the root window with these masks: that is where the window
// manager listens, not on the window itself.
void sendToWindowManager(Display* display, Window window, Atom message,
                         const std::array<long, 5>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = message;
  event.xclient.format = 32;
  for (std::size_t index = 0; index < data.size(); ++index) {
    event.xclient.data.l[index] = data[index];
  }
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

std::unique_ptr<X11PanelWindow> X11PanelWindow::open() {
  // Elsewhere a Qt window id names no X window, even if an X server happens to be reachable.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    return nullptr;
  }
  auto display = x11::openDisplay();
  if (!display) {
    qCWarning(lcPanel) << "no X display: panels keep Qt's window settings only";
    return nullptr;
  }
  return std::unique_ptr<X11PanelWindow>(new X11PanelWindow(std::move(display)));
}

X11PanelWindow::X11PanelWindow(x11::DisplayConnection display) : display_(std::move(display)) {}

void X11PanelWindow::markShown(unsigned long window) {
  Display* display = display_.get();
  if (!x11::hasWindowManager(display)) {
    return;
  }
  const auto atomValue = [display](const char* name) {
    return static_cast<long>(atom(display, name));
  };
  x11::ErrorTrap trap(display);
  const Atom state = atom(display, "_NET_WM_STATE");
  // One _NET_WM_STATE message carries at most two states, so the four take two messages.
  sendToWindowManager(display, window, state,
                      {kStateAdd, atomValue("_NET_WM_STATE_STICKY"),
                       atomValue("_NET_WM_STATE_ABOVE"), kSourceUser, 0});
  sendToWindowManager(display, window, state,
                      {kStateAdd, atomValue("_NET_WM_STATE_SKIP_TASKBAR"),
                       atomValue("_NET_WM_STATE_SKIP_PAGER"), kSourceUser, 0});
  sendToWindowManager(display, window, atom(display, "_NET_WM_DESKTOP"),
                      {kAllDesktops, kSourceUser, 0, 0, 0});
  if (trap.sync()) {
    qCWarning(lcPanel) << "the panel could not be marked for all workspaces";
  }
}

}  // namespace textorra::platform
