/*
 * Reads window properties and turns a vanished window into an empty result instead of the end of
 * the process. Each reader sets an XErrorTrap, makes its request, takes ownership of what Xlib
 * returned and asks the trap for errors before it uses the data. The traps share one process-wide
 * handler and a thread-local record of the watched display, so on a thread they have to end in the
 * reverse order of their start.
 */
#include "platform/workspace/linux/XDisplay.h"

#include <mutex>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace textorra::platform::x11 {

namespace {

struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) {
      XFree(data);
    }
  }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

// The trap of this thread, if any: the display it watches and whether an error came.
thread_local Display* trappedDisplay = nullptr;
thread_local bool trappedError = false;

using ErrorHandler = int (*)(Display*, XErrorEvent*);
ErrorHandler previousHandler = nullptr;
std::once_flag handlerInstalled;

// Xlib runs this on the thread that reads the error, so the display compared here is the one that
// thread's own trap watches. Xlib ignores the return value; returning at all is what keeps the
// process running.
int onXError(Display* display, XErrorEvent* event) {
  if (display == trappedDisplay) {
    trappedError = true;
    return 0;
  }
  return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

// Counted in 32-bit units whatever the format: up to 65536 items for cardinals, or 262144 bytes
// for text. Longer values are cut there.
constexpr long kMostPropertyItems = 1 << 16;

}  // namespace

DisplayPtr openWorkspaceDisplay() {
  XInitThreads();
  return DisplayPtr(XOpenDisplay(nullptr));
}

XErrorTrap::XErrorTrap(Display* display)
    : display_(display), outer_(trappedDisplay), outerFailed_(trappedError) {
  std::call_once(handlerInstalled, [] { previousHandler = XSetErrorHandler(&onXError); });
  // Errors arrive late, so this waits for those of earlier requests before the flag is cleared;
  // otherwise they would count against the new trap.
  XSync(display_, False);
  trappedDisplay = display_;
  trappedError = false;
}

XErrorTrap::~XErrorTrap() {
  // The last requests may still be unanswered; their errors have to arrive before the enclosing
  // trap's state is put back.
  XSync(display_, False);
  trappedDisplay = outer_;
  trappedError = outerFailed_;
}

bool XErrorTrap::failed() {
  XSync(display_, False);
  return trappedError;
}

Atom atom(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window, Atom property,
                                                    Atom type) {
  XErrorTrap trap(display);
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, kMostPropertyItems, False,
                                        type, &actualType, &format, &count, &remaining, &raw);
  XData data(raw);
  if (trap.failed() || status != Success || actualType != type || format != 32 || data == nullptr) {
    return std::nullopt;
  }
  // Xlib hands 32-bit items as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(data.get());
  return std::vector<unsigned long>(items, items + count);
}

std::optional<std::string> text(Display* display, Window window, Atom property) {
  XErrorTrap trap(display);
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status =
      XGetWindowProperty(display, window, property, 0, kMostPropertyItems, False, AnyPropertyType,
                         &actualType, &format, &count, &remaining, &raw);
  XData data(raw);
  if (trap.failed() || status != Success || format != 8 || data == nullptr || count == 0) {
    return std::nullopt;
  }
  std::string value(reinterpret_cast<const char*>(data.get()), count);
  // Some clients end the text with a NUL of their own.
  while (!value.empty() && value.back() == '\0') {
    value.pop_back();
  }
  if (value.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> windowClass(Display* display, Window window) {
  XErrorTrap trap(display);
  XClassHint hint{nullptr, nullptr};
  const Status status = XGetClassHint(display, window, &hint);
  // XGetClassHint allocates both strings, so the name needs an owner too, though only the class is
  // returned.
  XData name(reinterpret_cast<unsigned char*>(hint.res_name));
  XData className(reinterpret_cast<unsigned char*>(hint.res_class));
  if (trap.failed() || status == 0 || className == nullptr || className.get()[0] == '\0') {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(className.get()));
}

}  // namespace textorra::platform::x11
