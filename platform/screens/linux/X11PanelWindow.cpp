#include "platform/screens/linux/X11PanelWindow.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <X11/Xatom.h>

#include "platform/input/linux/X11Handles.h"

namespace textorra::platform {

namespace {

Q_LOGGING_CATEGORY(lcPanel, "textorra.screens.panel")

Atom atom(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

std::vector<Atom> windowStates(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, window, atom(display, "_NET_WM_STATE"), 0, 64,
                                        False, XA_ATOM, &type, &format, &count, &remaining, &raw);
  const x11::XPointer<unsigned char> data(raw);
  if (status != Success || type != XA_ATOM || format != 32 || data == nullptr) {
    return {};
  }
  const auto* atoms = reinterpret_cast<const Atom*>(data.get());
  return std::vector<Atom>(atoms, atoms + count);
}

constexpr std::array kPanelStates{"_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE",
                                  "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};
constexpr long kAllDesktops = 0xFFFFFFFF;
constexpr long kSourceUser = 2;  // a request on the user's behalf (EWMH source indication)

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

bool windowManagerRuns(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display),
                                        atom(display, "_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &remaining, &raw);
  const x11::XPointer<unsigned char> data(raw);
  return status == Success && type == XA_WINDOW && count == 1;
}

// A timestamp of the server's clock, for a request the window manager will accept as
// newer than the user's last action: a zero-length property append reports the time.
Time serverTime(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    return CurrentTime;
  }
  const Atom stamp = atom(display, "_TEXTORRA_TIMESTAMP");
  x11::ErrorTrap trap(display);
  XSelectInput(display, window, attributes.your_event_mask | PropertyChangeMask);
  XChangeProperty(display, window, stamp, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
  // After a clean round trip the notification is already queued; after an error
  // (the window just went away) none will come.
  if (trap.sync()) {
    return CurrentTime;
  }
  XEvent event;
  const auto isStamp = [](Display*, XEvent* candidate, XPointer arg) -> Bool {
    const auto* wanted = reinterpret_cast<const std::pair<Window, Atom>*>(arg);
    return candidate->type == PropertyNotify && candidate->xproperty.window == wanted->first &&
           candidate->xproperty.atom == wanted->second;
  };
  std::pair<Window, Atom> wanted{window, stamp};
  XIfEvent(display, &event, isStamp, reinterpret_cast<XPointer>(&wanted));
  XSelectInput(display, window, attributes.your_event_mask);
  return event.xproperty.time;
}

}  // namespace

std::unique_ptr<X11PanelWindow> X11PanelWindow::open() {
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

void X11PanelWindow::prepareToShow(unsigned long window) {
  Display* display = display_.get();
  x11::ErrorTrap trap(display);
  std::vector<Atom> states = windowStates(display, window);
  for (const char* name : kPanelStates) {
    const Atom state = atom(display, name);
    if (std::find(states.begin(), states.end(), state) == states.end()) {
      states.push_back(state);
    }
  }
  XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
  XChangeProperty(display, window, atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&kAllDesktops), 1);
  // Qt reads and merges _NET_WM_STATE when it maps the window: ours must be there first.
  if (trap.sync()) {
    qCWarning(lcPanel) << "the panel's window could not be marked for all workspaces";
  }
}

void X11PanelWindow::markShown(unsigned long window) {
  Display* display = display_.get();
  if (!windowManagerRuns(display)) {
    return;
  }
  x11::ErrorTrap trap(display);
  constexpr long add = 1;  // _NET_WM_STATE_ADD
  const Atom state = atom(display, "_NET_WM_STATE");
  sendToWindowManager(display, window, state,
                      {add, static_cast<long>(atom(display, kPanelStates[0])),
                       static_cast<long>(atom(display, kPanelStates[1])), kSourceUser, 0});
  sendToWindowManager(display, window, state,
                      {add, static_cast<long>(atom(display, kPanelStates[2])),
                       static_cast<long>(atom(display, kPanelStates[3])), kSourceUser, 0});
  sendToWindowManager(display, window, atom(display, "_NET_WM_DESKTOP"),
                      {kAllDesktops, kSourceUser, 0, 0, 0});
  if (trap.sync()) {
    qCWarning(lcPanel) << "the shown panel could not be marked for all workspaces";
  }
}

void X11PanelWindow::activate(unsigned long window) {
  Display* display = display_.get();
  x11::ErrorTrap trap(display);
  const Time time = serverTime(display, window);
  if (windowManagerRuns(display)) {
    // On the user's behalf (they pressed the shortcut that opens the panel), so
    // focus-stealing prevention does not hold the panel back.
    sendToWindowManager(display, window, atom(display, "_NET_ACTIVE_WINDOW"),
                        {kSourceUser, static_cast<long>(time), 0, 0, 0});
  } else {
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, time);
  }
  if (trap.sync()) {
    qCWarning(lcPanel) << "the panel could not be given the keyboard";
  }
}

}  // namespace textorra::platform
