/*
 * Runs both sides of an X selection by hand: it owns CLIPBOARD_MANAGER to receive save requests,
 * and acts as requestor to read CLIPBOARD. Both go through `Connection`, whose `nextEvent` waits
 * for one wanted event up to a deadline and drops the others it meets. A save request that arrives
 * during `clipboardText` is therefore lost, so the owner should be told to end only after that
 * call has returned. `start` has to succeed before `saveWhenAsked` can be reached by a request.
 */
#include "tests/e2e/app/ClipboardManager.h"

#include <cstring>
#include <stdexcept>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace textorra::e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

struct XFreer {
  void operator()(void* data) const { XFree(data); }
};

}  // namespace

// `display` is null when no server could be opened. `unique_ptr` skips its deleter then, so the
// constructor can throw without closing a display that never existed.
struct ClipboardManager::Connection {
  std::unique_ptr<Display, DisplayCloser> display{XOpenDisplay(nullptr)};
  Window window = 0;
  Atom clipboard = 0;
  Atom manager = 0;
  Atom saveTargets = 0;
  Atom utf8 = 0;
  Atom property = 0;
  Atom null = 0;

  // Waits for the next event that `accept` takes, handing it over; false at `deadline`.
  template <class Accept>
  bool nextEvent(Clock::time_point deadline, XEvent& event, Accept accept) {
    Display* d = display.get();
    while (Clock::now() < deadline) {
      // Drains Xlib's queue before polling: events already read from the socket would not wake
      // `poll`. `XPending` also flushes requests still waiting to be sent.
      while (XPending(d) > 0) {
        XNextEvent(d, &event);
        if (accept(event)) {
          return true;
        }
      }
      // The cast cuts off fractions, so 0.4 ms left gives 0, and a deadline passed meanwhile gives
      // a negative number, which `poll` takes as "wait forever". At least 1 ms avoids both that
      // and a busy loop.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd descriptor{ConnectionNumber(d), POLLIN, 0};
      ::poll(&descriptor, 1, static_cast<int>(std::max<long>(1, left.count())));
    }
    return false;
  }

  std::optional<std::string> convertClipboard(Clock::time_point deadline) {
    Display* d = display.get();
    // Removes what an earlier conversion may have left, so that the text read below belongs to
    // this one.
    XDeleteProperty(d, window, property);
    XConvertSelection(d, clipboard, utf8, property, window, CurrentTime);
    XFlush(d);
    XEvent event{};
    // The owner writes the text into `property` on our window and then notifies us. A notification
    // with the property None means there is no owner or it cannot give UTF-8.
    if (!nextEvent(deadline, event, [](const XEvent& e) { return e.type == SelectionNotify; }) ||
        event.xselection.property == None) {
      return std::nullopt;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    // The length counts units of 4 bytes, so up to 4 MiB are read. `True` deletes the property
    // once it has been read to its end.
    if (XGetWindowProperty(d, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                           &count, &remaining, &raw) != Success) {
      return std::nullopt;
    }
    const std::unique_ptr<unsigned char, XFreer> data(raw);
    // An owner may store another type, such as INCR for a transfer in pieces; that counts as no
    // text.
    if (type != utf8 || format != 8) {
      return std::nullopt;
    }
    // With format 8, `count` is a number of bytes. Passing it keeps zero bytes inside the text,
    // and an empty text stays distinct from none.
    return std::string(reinterpret_cast<const char*>(data.get()), count);
  }
};

ClipboardManager::ClipboardManager() : connection_(std::make_unique<Connection>()) {
  Display* d = connection_->display.get();
  if (d == nullptr) {
    throw std::runtime_error("no X display: run under scripts/with-desktop");
  }
  connection_->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  connection_->clipboard = XInternAtom(d, "CLIPBOARD", False);
  connection_->manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
  connection_->saveTargets = XInternAtom(d, "SAVE_TARGETS", False);
  connection_->utf8 = XInternAtom(d, "UTF8_STRING", False);
  connection_->property = XInternAtom(d, "TEXTORRA_TEST_CLIPBOARD", False);
  connection_->null = XInternAtom(d, "NULL", False);
}

// Runs before `connection_` closes the display, which the call still needs. Destroying the window
// also gives up the manager selection.
ClipboardManager::~ClipboardManager() {
  XDestroyWindow(connection_->display.get(), connection_->window);
}

bool ClipboardManager::start() {
  Display* d = connection_->display.get();
  XSetSelectionOwner(d, connection_->manager, connection_->window, CurrentTime);
  // Setting the owner returns no result, so the server is asked who owns the selection now.
  return XGetSelectionOwner(d, connection_->manager) == connection_->window;
}

std::optional<std::string> ClipboardManager::clipboardText(std::chrono::milliseconds bound) {
  return connection_->convertClipboard(Clock::now() + bound);
}

std::optional<std::string> ClipboardManager::saveWhenAsked(std::chrono::milliseconds bound) {
  // One deadline covers both the wait for the request and the reading of the text.
  const auto deadline = Clock::now() + bound;
  XEvent event{};
  const Atom manager = connection_->manager;
  const Atom saveTargets = connection_->saveTargets;
  if (!connection_->nextEvent(deadline, event, [&](const XEvent& e) {
        return e.type == SelectionRequest && e.xselectionrequest.selection == manager &&
               e.xselectionrequest.target == saveTargets;
      })) {
    return std::nullopt;
  }
  const XSelectionRequestEvent request = event.xselectionrequest;
  // The ending owner keeps answering for its clipboard until it hears back.
  auto saved = connection_->convertClipboard(deadline);

  Display* d = connection_->display.get();
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = d;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = request.property;
  // SAVE_TARGETS has no data to return, so the property is written empty, with the type NULL. The
  // confirmation goes out even when no text could be read, so the ending program is not kept
  // waiting.
  if (request.property != None) {
    XChangeProperty(d, request.requestor, request.property, connection_->null, 32, PropModeReplace,
                    nullptr, 0);
  }
  // With an empty event mask the event goes to the client that created the requestor's window.
  XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(d);
  return saved;
}

}  // namespace textorra::e2e
