/*
 * Answers questions about the session's applications from window properties on the X server, and
 * activates or pings their windows. Two connections are used: callers share display_ under mutex_,
 * while the watcher thread waits on watchDisplay_ for changes of the active window and for ping
 * answers. Both sides meet in remembered_ and pending_, which the same mutex guards. The private
 * helpers that read display_ take no lock themselves and rely on their caller holding it. Without
 * a display the public calls return empty or negative answers.
 */
#include "platform/workspace/linux/X11Workspace.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <X11/Xatom.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/x11/ErrorTrap.h"
#include "platform/x11/Properties.h"
#include "platform/x11/Windows.h"

namespace textorra::platform {

namespace {

using x11::atom;

// Window and process ids keep changing in a long session, so the remembered identities need a
// bound.
constexpr std::size_t kMostRememberedIdentities = 256;
// Programs that never answer would otherwise leave their pings pending for good.
constexpr std::size_t kMostPendingPings = 64;
// Owners followed from a transient window: a dialog of a dialog of the main window.
constexpr std::size_t kMostOwners = 3;
// The source of an activation request: a pager or similar tool acting for the user, which
// window managers honour without focus-stealing checks.
constexpr long kSourceUserTool = 2;

// An unknown process does not count as ours.
bool isOurs(std::optional<pid_t> pid) {
  return pid && *pid == getpid();
}

}  // namespace

X11Workspace::X11Workspace(x11::DesktopEntries& entries)
    : display_(x11::openDisplay()), entries_(entries), watchDisplay_(x11::openDisplay()) {
  // Later calls test display_ for null; if only the watcher's connection failed, they still work,
  // but ping() has no one to collect answers and returns 0.
  if (display_ == nullptr || watchDisplay_ == nullptr) {
    return;
  }
  wakeUp_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeUp_ < 0) {
    return;
  }
  // Clients answer a ping with a message to the root window, sent to the listeners of
  // either of two masks: GTK and Firefox use SubstructureNotify, Qt uses StructureNotify
  // (their other mask, SubstructureRedirect, is the window manager's alone to select).
  XSelectInput(watchDisplay_.get(), DefaultRootWindow(watchDisplay_.get()),
               PropertyChangeMask | StructureNotifyMask | SubstructureNotifyMask);
  // Sent before the first reading below, so that a later change of the active window is reported
  // to the watcher; Xlib would otherwise keep the request in its buffer.
  XFlush(watchDisplay_.get());
  {
    std::lock_guard lock(mutex_);
    noteActiveWindow(display_.get());
  }
  watcher_ = std::thread([this] { watch(); });
}

// The order matters: wake the watcher, wait for it to end, and only then close the descriptor it
// polls. The connections are still open at that point, since members are destroyed after this
// body.
X11Workspace::~X11Workspace() {
  if (watcher_.joinable()) {
    // An eventfd takes writes of eight bytes; any value above zero makes it readable and so ends
    // the poll.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeUp_, &one, sizeof one);
    watcher_.join();
  }
  if (wakeUp_ >= 0) {
    close(wakeUp_);
  }
}

// Runs on the watcher thread until the destructor wakes it or the connection to the server fails.
// It uses only its own connection, so waiting here never holds up a caller.
void X11Workspace::watch() {
  Display* display = watchDisplay_.get();
  const Atom activeAtom = atom(display, "_NET_ACTIVE_WINDOW");
  const Atom protocolsAtom = atom(display, "WM_PROTOCOLS");
  const Atom pingAtom = atom(display, "_NET_WM_PING");
  std::array<pollfd, 2> sources{{{ConnectionNumber(display), POLLIN, 0}, {wakeUp_, POLLIN, 0}}};
  for (;;) {
    bool activeChanged = false;
    // Xlib may already hold events in memory that poll() cannot see, so its queue is emptied
    // before waiting.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == protocolsAtom &&
          event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == pingAtom) {
        // The answer repeats the ping's data: the number in the second field and the pinged window
        // in the third.
        noteAnswer(static_cast<WindowId>(event.xclient.data.l[2]),
                   static_cast<std::uint64_t>(event.xclient.data.l[1]));
      }
      // Several changes in one batch lead to a single reading, since only the latest active window
      // matters.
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

// Answers to the window manager's own pings pass through the root window as well, with a time
// stamp as their number, so both number and window must match.
void X11Workspace::noteAnswer(WindowId window, std::uint64_t number) {
  std::lock_guard lock(mutex_);
  const auto found = pending_.find(number);
  if (found != pending_.end() && found->second == window) {
    pending_.erase(found);
  }
}

// Needs mutex_ held. When no window is active, or one of ours is, the earlier window stays
// remembered; that is how our panels leave the frontmost application unchanged. A window without a
// known process is remembered with process 0.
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

x11::WindowIdentity X11Workspace::factsOf(WindowId window, pid_t pid) {
  Display* display = display_.get();
  x11::WindowIdentity facts;
  facts.gtkApplicationId = x11::text(display, window, atom(display, "_GTK_APPLICATION_ID"));
  facts.kdeDesktopFile = x11::text(display, window, atom(display, "_KDE_NET_WM_DESKTOP_FILE"));
  // 0 stands for an unknown process, which has no directory to read the Flatpak id from.
  if (pid > 0) {
    facts.flatpakId = x11::flatpakIdOf(pid);
  }
  facts.windowClass = x11::windowClass(display, window);
  return facts;
}

// Follows the transient-for property from window to window and returns the facts nearest first,
// the order identify() expects.
std::vector<x11::WindowIdentity> X11Workspace::ownersOf(WindowId window, pid_t pid) {
  Display* display = display_.get();
  std::vector<x11::WindowIdentity> owners;
  // Holds the starting window too, so a loop such as A to B to A stops at once instead of filling
  // the list with repeats.
  std::vector<WindowId> seen{window};
  for (WindowId at = window; owners.size() < kMostOwners;) {
    const auto owner = x11::cardinals(display, at, XA_WM_TRANSIENT_FOR, XA_WINDOW);
    if (!owner || owner->empty()) {
      break;
    }
    at = static_cast<WindowId>(owner->front());
    // A dialog may be transient for the root window ("for the whole group"), for a window
    // of another program, or, by mistake, for itself.
    if (at == None || at == DefaultRootWindow(display) ||
        std::find(seen.begin(), seen.end(), at) != seen.end()) {
      break;
    }
    // The chain is cut only when both processes are known and differ; an owner that names no
    // process is still accepted.
    if (const auto ownerPid = x11::processOf(display, at);
        pid > 0 && ownerPid && *ownerPid != pid) {
      break;
    }
    seen.push_back(at);
    owners.push_back(factsOf(at, pid));
  }
  return owners;
}

// Needs mutex_ held. The identity is worked out once per window and process, because it takes many
// server requests and desktop-entry lookups; properties the window changes later are not noticed
// while it is remembered.
RunningApplication X11Workspace::describe(WindowId window, pid_t pid) {
  // By process as well: the X server hands the ids of a closed program's windows to the
  // next program that connects.
  const std::pair key{window, pid};
  auto known = identities_.find(key);
  if (known == identities_.end()) {
    if (identities_.size() >= kMostRememberedIdentities) {
      // Dropping everything is harmless: an identity needed again is simply worked out anew.
      identities_.clear();
    }
    const std::vector<x11::WindowIdentity> owners = ownersOf(window, pid);
    known = identities_.emplace(key, x11::identify(factsOf(window, pid), owners, entries_)).first;
  }
  return {pid, known->second.id, known->second.name, window};
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
  std::lock_guard lock(mutex_);
  if (display_ == nullptr) {
    return std::nullopt;
  }
  // The watcher may not have handled the latest change yet, or may not be running, so the active
  // window is read again here.
  noteActiveWindow(display_.get());
  // The remembered window may have closed since; then there is no frontmost application rather
  // than a stale one.
  if (remembered_.window == None || !x11::windowExists(display_.get(), remembered_.window)) {
    return std::nullopt;
  }
  return describe(remembered_.window, remembered_.pid);
}

std::vector<X11Workspace::WindowId> X11Workspace::clientsTopFirst() {
  Display* display = display_.get();
  auto clients = x11::cardinals(display, DefaultRootWindow(display),
                                atom(display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
  // Not all window managers publish the stacking order. This list runs from the oldest window to
  // the newest, so reversing it puts the newest first.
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

// One entry per process, with its topmost window: if windows of processes 10, 20 and 10 are
// stacked from the bottom up, the result is the top window of 10, then that of 20. Windows without
// a known process cannot be grouped and are listed singly.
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
  // Signal 0 sends nothing and only checks that the process exists. Only ESRCH means it is gone; a
  // refusal for lack of permission means it is there.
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
  // Another window of the application counts; but of our own windows only the one named
  // does, since the picker is ours too and must not pass for a target of ours.
  const auto pid = x11::processOf(display_.get(), *active);
  // The active window's process may be unknown; an empty optional equals no number, so the answer
  // is then false.
  return application.processIdentifier > 0 && !isOurs(application.processIdentifier) &&
         pid == application.processIdentifier;
}

// Needs mutex_ held. Creates a window of its own outside the visible area, so the event it waits
// for cannot be mixed up with another.
unsigned long X11Workspace::serverTime() {
  // The server stamps a property change with its time; that is the current time of the
  // X server, which window managers compare activation requests against.
  Display* display = display_.get();
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  const Window stamp = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0,
                                     InputOnly, CopyFromParent, CWEventMask, &attributes);
  const Atom property = atom(display, "_TEXTORRA_TIME_STAMP");
  // Appending nothing leaves the property's content alone but still produces the event.
  XChangeProperty(display, stamp, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  XWindowEvent(display, stamp, PropertyChangeMask, &event);
  XDestroyWindow(display, stamp);
  return event.xproperty.time;
}

// Needs mutex_ held. Prefers the window the application was recorded with; if that has closed,
// takes the topmost client window of the same process, so an application survives the loss of one
// window.
X11Workspace::WindowId X11Workspace::windowOf(const RunningApplication& application) {
  Display* display = display_.get();
  const auto window = static_cast<Window>(application.window);
  if (window != None && x11::windowExists(display, window)) {
    return window;
  }
  for (const Window client : clientsTopFirst()) {
    if (application.processIdentifier > 0 &&
        x11::processOf(display, client) == application.processIdentifier) {
      return client;
    }
  }
  return None;
}

bool X11Workspace::activate(const RunningApplication& application) {
  std::lock_guard lock(mutex_);
  Display* display = display_.get();
  if (display == nullptr) {
    return false;
  }
  const Window target = windowOf(application);
  if (target == None) {
    return false;
  }
  // Fetched before the trap is set, so the trap covers just the activation requests.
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
    // Window managers listen on the root window for this request, and the masks select them as
    // receivers. Success means only that the request went out; the manager may still decline it.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
  } else {
    // With no manager to ask, the window is raised and focused directly. The server rejects focus
    // on a window that is not viewable, which the trap turns into false.
    XRaiseWindow(display, target);
    XSetInputFocus(display, target, RevertToParent, now);
  }
  XFlush(display);
  return !trap.sync();
}

std::uint64_t X11Workspace::ping(const RunningApplication& application) {
  std::lock_guard lock(mutex_);
  Display* display = display_.get();
  // Without the watcher no answer would ever be noted, and each pinged application would seem
  // hung.
  if (display == nullptr || !watcher_.joinable()) {
    return 0;
  }
  const Window target = windowOf(application);
  if (target == None) {
    return 0;
  }
  x11::ErrorTrap trap(display);
  Atom* protocols = nullptr;
  int count = 0;
  bool answersPings = false;
  if (XGetWMProtocols(display, target, &protocols, &count) != 0) {
    const Atom ping = atom(display, "_NET_WM_PING");
    answersPings = std::find(protocols, protocols + count, ping) != protocols + count;
    XFree(protocols);
  }
  // A window that does not announce the protocol would never answer and so look hung; 0 makes it
  // count as answered. The same holds for a window that closed meanwhile.
  if (trap.sync() || !answersPings) {
    return 0;
  }
  if (pending_.size() >= kMostPendingPings) {
    // The dropped ping counts as answered from now on, since answered() looks only for numbers
    // still pending.
    pending_.erase(pending_.begin());
  }
  const std::uint64_t number = ++lastPing_;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = target;
  message.xclient.message_type = atom(display, "WM_PROTOCOLS");
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(atom(display, "_NET_WM_PING"));
  // Where a window manager puts its time stamp; the client sends it back as it is.
  message.xclient.data.l[1] = static_cast<long>(number);
  message.xclient.data.l[2] = static_cast<long>(target);
  // With an empty mask the event goes to the client that created the window.
  XSendEvent(display, target, False, NoEventMask, &message);
  XFlush(display);
  if (trap.sync()) {
    return 0;
  }
  // The answer may arrive before this line, but noteAnswer() waits for mutex_, held since the
  // start of the call, and so finds the number.
  pending_.emplace(number, target);
  return number;
}

bool X11Workspace::answered(std::uint64_t ping) {
  std::lock_guard lock(mutex_);
  return ping == 0 || !pending_.contains(ping);
}

// Read afresh on each call, unlike the remembered identities, and from another window of the
// process if the recorded one has closed.
std::optional<std::string> X11Workspace::windowClass(const RunningApplication& application) {
  std::lock_guard lock(mutex_);
  if (display_ == nullptr) {
    return std::nullopt;
  }
  const Window window = windowOf(application);
  if (window == None) {
    return std::nullopt;
  }
  return x11::windowClass(display_.get(), window);
}

}  // namespace textorra::platform
