#include "platform/workspace/linux/X11Workspace.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <X11/Xatom.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Properties.h"
#include "platform/x11/Windows.h"

namespace textorra::platform {

namespace {

using x11::atom;

constexpr std::size_t kMostRememberedIdentities = 256;
// The source of an activation request: a pager or similar tool acting for the user, which
// window managers honour without focus-stealing checks.
constexpr long kSourceUserTool = 2;

bool isOurs(std::optional<pid_t> pid) {
  return pid && *pid == getpid();
}

}  // namespace

X11Workspace::X11Workspace() : display_(x11::openDisplay()), watchDisplay_(x11::openDisplay()) {
  if (display_ == nullptr || watchDisplay_ == nullptr) {
    return;
  }
  wakeUp_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeUp_ < 0) {
    return;
  }
  XSelectInput(watchDisplay_.get(), DefaultRootWindow(watchDisplay_.get()), PropertyChangeMask);
  XFlush(watchDisplay_.get());
  {
    std::lock_guard lock(mutex_);
    noteActiveWindow(display_.get());
  }
  watcher_ = std::thread([this] { watch(); });
}

X11Workspace::~X11Workspace() {
  if (watcher_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeUp_, &one, sizeof one);
    watcher_.join();
  }
  if (wakeUp_ >= 0) {
    close(wakeUp_);
  }
}

void X11Workspace::watch() {
  Display* display = watchDisplay_.get();
  const Atom activeAtom = atom(display, "_NET_ACTIVE_WINDOW");
  std::array<pollfd, 2> sources{{{ConnectionNumber(display), POLLIN, 0}, {wakeUp_, POLLIN, 0}}};
  for (;;) {
    bool activeChanged = false;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      activeChanged =
          activeChanged || (event.type == PropertyNotify && event.xproperty.atom == activeAtom);
    }
    if (activeChanged) {
      std::lock_guard lock(mutex_);
      noteActiveWindow(display);
      // Reading the window may have queued further events: look again before waiting.
      continue;
    }
    if (poll(sources.data(), sources.size(), -1) < 0 && errno != EINTR) {
      return;
    }
    if ((sources[1].revents & POLLIN) != 0 || (sources[0].revents & (POLLHUP | POLLERR)) != 0) {
      return;
    }
  }
}

void X11Workspace::noteActiveWindow(Display* display) {
  const auto active = x11::activeWindow(display);
  if (!active) {
    return;
  }
  const auto pid = x11::processOf(display, *active);
  if (!isOurs(pid)) {
    remembered_ = {*active, pid.value_or(0)};
  }
}

RunningApplication X11Workspace::describe(WindowId window, pid_t pid) {
  Display* display = display_.get();
  auto known = identities_.find(window);
  if (known == identities_.end()) {
    if (identities_.size() >= kMostRememberedIdentities) {
      identities_.clear();
    }
    x11::WindowIdentity facts;
    facts.gtkApplicationId = x11::text(display, window, atom(display, "_GTK_APPLICATION_ID"));
    facts.kdeDesktopFile = x11::text(display, window, atom(display, "_KDE_NET_WM_DESKTOP_FILE"));
    if (pid > 0) {
      facts.flatpakId = x11::flatpakIdOf(pid);
    }
    facts.windowClass = x11::windowClass(display, window);
    known = identities_.emplace(window, x11::identify(facts, entries_)).first;
  }
  return {pid, known->second.id, known->second.name, window};
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
  std::lock_guard lock(mutex_);
  if (display_ == nullptr) {
    return std::nullopt;
  }
  noteActiveWindow(display_.get());
  if (remembered_.window == None || !x11::windowExists(display_.get(), remembered_.window)) {
    return std::nullopt;
  }
  return describe(remembered_.window, remembered_.pid);
}

std::vector<X11Workspace::WindowId> X11Workspace::clientsTopFirst() {
  Display* display = display_.get();
  auto clients = x11::cardinals(display, DefaultRootWindow(display),
                                atom(display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
  if (!clients) {
    clients = x11::cardinals(display, DefaultRootWindow(display), atom(display, "_NET_CLIENT_LIST"),
                             XA_WINDOW);
  }
  std::vector<Window> windows;
  if (clients) {
    // Stacking order runs from the bottom up.
    windows.assign(clients->rbegin(), clients->rend());
  }
  return windows;
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
  std::lock_guard lock(mutex_);
  std::vector<RunningApplication> applications;
  if (display_ == nullptr) {
    return applications;
  }
  for (const Window window : clientsTopFirst()) {
    const pid_t pid = x11::processOf(display_.get(), window).value_or(0);
    const bool listed =
        std::any_of(applications.begin(), applications.end(), [&](const auto& application) {
          return pid != 0 ? application.processIdentifier == pid : application.window == window;
        });
    if (!listed) {
      applications.push_back(describe(window, pid));
    }
  }
  return applications;
}

bool X11Workspace::isTerminated(const RunningApplication& application) {
  if (application.processIdentifier > 0 && kill(application.processIdentifier, 0) != 0 &&
      errno == ESRCH) {
    return true;
  }
  std::lock_guard lock(mutex_);
  return application.window != 0 && display_ != nullptr &&
         !x11::windowExists(display_.get(), static_cast<Window>(application.window));
}

bool X11Workspace::isActive(const RunningApplication& application) {
  std::lock_guard lock(mutex_);
  if (display_ == nullptr) {
    return false;
  }
  const auto active = x11::activeWindow(display_.get());
  if (!active) {
    return false;
  }
  if (*active == application.window) {
    return true;
  }
  const auto pid = x11::processOf(display_.get(), *active);
  return application.processIdentifier > 0 && pid == application.processIdentifier;
}

unsigned long X11Workspace::serverTime() {
  // The server stamps a property change with its time; that is the current time of the
  // X server, which window managers compare activation requests against.
  Display* display = display_.get();
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window stamp = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, CWEventMask, &attributes);
  const Atom property = atom(display, "_TEXTORRA_TIME_STAMP");
  XChangeProperty(display, stamp, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  XWindowEvent(display, stamp, PropertyChangeMask, &event);
  XDestroyWindow(display, stamp);
  return event.xproperty.time;
}

bool X11Workspace::activate(const RunningApplication& application) {
  std::lock_guard lock(mutex_);
  Display* display = display_.get();
  if (display == nullptr) {
    return false;
  }
  Window target = static_cast<Window>(application.window);
  if (target == None || !x11::windowExists(display, target)) {
    target = None;
    for (const Window window : clientsTopFirst()) {
      if (application.processIdentifier > 0 &&
          x11::processOf(display, window) == application.processIdentifier) {
        target = window;
        break;
      }
    }
  }
  if (target == None) {
    return false;
  }
  const Time now = serverTime();
  x11::ErrorTrap trap(display);
  if (x11::hasWindowManager(display) && x11::windowManagerSupports(display, "_NET_ACTIVE_WINDOW")) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
    message.xclient.format = 32;
    message.xclient.data.l[0] = kSourceUserTool;
    message.xclient.data.l[1] = static_cast<long>(now);
    message.xclient.data.l[2] = None;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
  } else {
    XRaiseWindow(display, target);
    XSetInputFocus(display, target, RevertToParent, now);
  }
  XFlush(display);
  return !trap.sync();
}

}  // namespace textorra::platform
