#include "platform/accessibility/linux/AtspiSession.h"

#include <cmath>

#include <unistd.h>

#include "platform/accessibility/linux/BoundedCache.h"

namespace textorra::platform::atspi {

namespace {

constexpr auto kReconnectInterval = std::chrono::seconds(1);
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// libatspi's own default for calls without a messaging timeout.
constexpr gint kDefaultTimeoutMs = 800;
constexpr int kMostApplications = 512;
constexpr int kMostAncestors = 64;
constexpr std::size_t kMostPlacements = 4096;
constexpr gulong kFocusPollMicroseconds = 2000;
// How long a first read without a value is asked again, and how often.
constexpr auto kFirstReadSettling = std::chrono::milliseconds(600);
constexpr gulong kFirstReadPollMicroseconds = 20000;

struct EventFree {
  void operator()(AtspiEvent* event) const { g_boxed_free(ATSPI_TYPE_EVENT, event); }
};
using EventPtr = std::unique_ptr<AtspiEvent, EventFree>;

// A table that makes up its cells (a spreadsheet) keeps the focus itself and tells which
// of its cells is the current one by this event only.
constexpr const char* kActiveDescendantEvent = "object:active-descendant-changed";

}  // namespace

AtspiSession::AtspiSession(GMainContext* context, std::shared_ptr<ReleaseQueue> releases,
                           std::shared_ptr<AccessibilityBus> bus)
    : context_(context), releases_(std::move(releases)), bus_(std::move(bus)) {}

AtspiSession::~AtspiSession() {
  if (connection_ == Connection::connected) {
    stopListening();
  }
}

bool AtspiSession::connect() {
  if (connection_ == Connection::connected) {
    return true;
  }
  if (connection_ == Connection::broken) {
    return false;
  }
  const auto now = std::chrono::steady_clock::now();
  if (lastAttempt_ != std::chrono::steady_clock::time_point{} &&
      now - lastAttempt_ < kReconnectInterval) {
    return false;
  }
  lastAttempt_ = now;
  // libatspi aborts the process on any call once it failed to reach the bus, so it is
  // started only when the bus answers, and never again after a failed start.
  if (!bus_->answers()) {
    return false;
  }
  const int started = atspi_init();
  if (started != 0 && started != 1) {
    connection_ = Connection::broken;
    return false;
  }
  // Deliver libatspi's messages on this thread's context, never on the default one that the
  // application's main thread runs.
  atspi_set_main_context(context_);
  // A messaging timeout set before the first connection holds from the first call on.
  atspi_set_timeout(timeoutMs_, timeoutMs_);
  connection_ = Connection::connected;
  startListening();
  return true;
}

void AtspiSession::setTimeout(double seconds) {
  const gint milliseconds =
      seconds > 0 ? std::max(1, static_cast<gint>(std::lround(seconds * 1000))) : kDefaultTimeoutMs;
  timeoutMs_ = milliseconds;
  // The second value is the grace period for applications that have just started; they get
  // no more time than the others, so that nothing blocks this thread for long.
  atspi_set_timeout(milliseconds, milliseconds);
}

void AtspiSession::startListening() {
  focusListener_.reset(atspi_event_listener_new(&AtspiSession::onFocusEvent, this, nullptr));
  windowListener_.reset(atspi_event_listener_new(&AtspiSession::onWindowActivated, this, nullptr));
  descendantListener_.reset(
      atspi_event_listener_new(&AtspiSession::onActiveDescendant, this, nullptr));
  glib::ErrorOut focusError;
  atspi_event_listener_register(focusListener_.get(), "object:state-changed:focused",
                                focusError.out());
  glib::ErrorOut windowError;
  atspi_event_listener_register(windowListener_.get(), "window:activate", windowError.out());
  glib::ErrorOut descendantError;
  atspi_event_listener_register(descendantListener_.get(), kActiveDescendantEvent,
                                descendantError.out());
}

void AtspiSession::stopListening() {
  glib::ErrorOut focusError;
  atspi_event_listener_deregister(focusListener_.get(), "object:state-changed:focused",
                                  focusError.out());
  glib::ErrorOut windowError;
  atspi_event_listener_deregister(windowListener_.get(), "window:activate", windowError.out());
  glib::ErrorOut descendantError;
  atspi_event_listener_deregister(descendantListener_.get(), kActiveDescendantEvent,
                                  descendantError.out());
}

void AtspiSession::onFocusEvent(AtspiEvent* raw, void* session) {
  EventPtr event(raw);
  auto* self = static_cast<AtspiSession*>(session);
  if (event->source == nullptr || event->detail1 == 0 || self->isOurs(event->source)) {
    return;
  }
  // When its window gets the keyboard back, Firefox reports the focus on GTK's panel that
  // holds the page, which lies in no window of the application, a moment before it reports
  // the page's field again. The focus that counts is always in one of its windows.
  if (self->placementOf(event->source).kind == Placement::Kind::outside) {
    return;
  }
  self->remember(self->focusedByApplication_, event->source);
  self->lastFocused_ = glib::ref(event->source);
}

void AtspiSession::onActiveDescendant(AtspiEvent* raw, void* session) {
  EventPtr event(raw);
  auto* self = static_cast<AtspiSession*>(session);
  if (event->source == nullptr || self->isOurs(event->source) ||
      !G_VALUE_HOLDS(&event->any_data, ATSPI_TYPE_ACCESSIBLE)) {
    return;
  }
  auto* descendant = static_cast<AtspiAccessible*>(g_value_get_object(&event->any_data));
  if (descendant != nullptr) {
    self->remember(self->activeDescendantByApplication_, descendant);
  }
}

void AtspiSession::onWindowActivated(AtspiEvent* raw, void* session) {
  EventPtr event(raw);
  auto* self = static_cast<AtspiSession*>(session);
  if (event->source == nullptr || self->isOurs(event->source) ||
      self->placementOf(event->source).kind == Placement::Kind::outside) {
    return;
  }
  self->remember(self->activeWindowByApplication_, event->source);
}

AtspiSession::Placement AtspiSession::placementOf(AtspiAccessible* object, bool askAgain) {
  const std::string key = AtspiElementRef::keyOf(busNameOf(object), pathOf(object));
  if (!askAgain) {
    if (auto known = placements_.find(key); known != placements_.end()) {
      return known->second;
    }
  }
  Placement placement = findPlacement(object);
  if (placement.kind != Placement::Kind::unknown) {
    if (placements_.size() >= kMostPlacements) {
      placements_.clear();
    }
    placements_[key] = placement;
  }
  return placement;
}

AtspiSession::Placement AtspiSession::findPlacement(AtspiAccessible* object) {
  const std::string busName = busNameOf(object);
  if (pathOf(object) == kRootPath) {
    return {Placement::Kind::outside, {}};
  }
  AccessiblePtr current = glib::ref(object);
  for (int step = 0; step < kMostAncestors; ++step) {
    glib::ErrorOut error;
    AccessiblePtr parent(atspi_accessible_get_parent(current.get(), error.out()));
    if (error) {
      return {};
    }
    if (parent == nullptr) {
      return {Placement::Kind::outside, {}};
    }
    const bool sameApplication = busNameOf(parent.get()) == busName;
    if (pathOf(parent.get()) == kRootPath) {
      // The application's own root, or the desktop (the registry's root) above a second
      // root of the application's.
      return sameApplication ? Placement{Placement::Kind::window, pathOf(current.get())}
                             : Placement{Placement::Kind::outside, {}};
    }
    if (!sameApplication) {
      // Embedded from another application: its windows are not ours to tell.
      return {};
    }
    current = std::move(parent);
  }
  return {};
}

bool AtspiSession::liesIn(AtspiAccessible* object, AtspiAccessible* window) {
  const Placement top = placementOf(window);
  if (top.kind != Placement::Kind::window) {
    return top.kind == Placement::Kind::unknown;
  }
  Placement placement = placementOf(object);
  if (placement.kind == Placement::Kind::window && placement.window != top.window) {
    // Kept from before: some toolkits give a path to a new element once the old one is gone.
    placement = placementOf(object, true);
  }
  return placement.kind == Placement::Kind::unknown ||
         (placement.kind == Placement::Kind::window && placement.window == top.window);
}

void AtspiSession::remember(std::unordered_map<std::string, AccessiblePtr>& byApplication,
                            AtspiAccessible* object) {
  // Forget applications that have gone away.
  std::erase_if(byApplication, [](const auto& entry) {
    const AtspiObject* base = ATSPI_OBJECT(entry.second.get());
    return base->app == nullptr || base->app->bus == nullptr;
  });
  byApplication[busNameOf(object)] = glib::ref(object);
}

void AtspiSession::dropReleasedHandles() {
  for (const auto& key : releases_->take()) {
    auto found = retained_.find(key);
    if (found != retained_.end() && --found->second.handles <= 0) {
      retained_.erase(found);
    }
  }
}

std::optional<pid_t> AtspiSession::processOf(AtspiAccessible* object) {
  const std::string busName = busNameOf(object);
  if (busName.empty()) {
    return std::nullopt;
  }
  if (auto known = processByBusName_.find(busName); known != processByBusName_.end()) {
    return known->second;
  }
  glib::ErrorOut error;
  const guint pid = atspi_accessible_get_process_id(object, error.out());
  if (error || pid == 0) {
    return std::nullopt;
  }
  makeRoomFor(processByBusName_, busName, static_cast<std::size_t>(kMostApplications));
  processByBusName_[busName] = static_cast<pid_t>(pid);
  return static_cast<pid_t>(pid);
}

bool AtspiSession::isOurs(AtspiAccessible* object) {
  // An object whose process is unknown might be ours: asking it could wait on ourselves.
  const auto pid = processOf(object);
  return !pid || *pid == getpid();
}

AccessiblePtr AtspiSession::applicationRoot(pid_t pid) {
  // Found once per application: looking it up means asking the desktop for every
  // application. An application that has left the bus is looked up afresh.
  if (auto known = rootByProcess_.find(pid); known != rootByProcess_.end()) {
    const AtspiObject* base = ATSPI_OBJECT(known->second.get());
    if (base->app != nullptr && base->app->bus != nullptr &&
        processOf(known->second.get()) == pid) {
      return glib::ref(known->second.get());
    }
    rootByProcess_.erase(known);
  }
  AccessiblePtr root = findApplicationRoot(pid);
  if (root != nullptr) {
    if (rootByProcess_.size() >= kMostApplications) {
      rootByProcess_.clear();
    }
    rootByProcess_[pid] = glib::ref(root.get());
  }
  return root;
}

AccessiblePtr AtspiSession::findApplicationRoot(pid_t pid) {
  AccessiblePtr desktop(atspi_get_desktop(0));
  if (desktop == nullptr) {
    return nullptr;
  }
  const int count = std::min(childCount(desktop.get()).value_or(0), kMostApplications);
  for (int i = 0; i < count; ++i) {
    AccessiblePtr application = childAt(desktop.get(), i);
    if (application != nullptr && processOf(application.get()) == pid) {
      return application;
    }
  }
  return nullptr;
}

AccessiblePtr AtspiSession::resolve(const AtspiElementRef& element, AXError& error) {
  switch (element.kind()) {
    case AtspiElementRef::Kind::systemWide:
      error = AXError::illegalArgument;
      return nullptr;
    case AtspiElementRef::Kind::application: {
      if (element.pid() == getpid()) {
        error = AXError::invalidElement;
        return nullptr;
      }
      AccessiblePtr root = applicationRoot(element.pid());
      error = root == nullptr ? AXError::invalidElement : AXError::success;
      return root;
    }
    case AtspiElementRef::Kind::object: {
      auto found = retained_.find(element.key());
      if (found == retained_.end() || isOurs(found->second.object.get())) {
        error = AXError::invalidElement;
        return nullptr;
      }
      error = AXError::success;
      return glib::ref(found->second.object.get());
    }
  }
  error = AXError::invalidElement;
  return nullptr;
}

std::optional<AXElement> AtspiSession::handleFor(AtspiAccessible* object) {
  if (object == nullptr || isOurs(object)) {
    return std::nullopt;
  }
  const std::string path = pathOf(object);
  // An application's root (the desktop's too, which only an application root's parent is,
  // and that is never asked for) stands for the application.
  if (path == kRootPath) {
    return AtspiElementRef::application(*processOf(object));
  }
  std::string busName = busNameOf(object);
  Retained& entry = retained_[AtspiElementRef::keyOf(busName, path)];
  if (entry.object == nullptr) {
    entry.object = glib::ref(object);
  }
  ++entry.handles;
  return AtspiElementRef::object(std::move(busName), path, releases_);
}

AXResult AtspiSession::elementResult(AccessiblePtr object) {
  if (auto handle = handleFor(object.get())) {
    return AXResult::of(std::move(*handle));
  }
  return AXResult::failed(AXError::noValue);
}

AXResult AtspiSession::copy(const AtspiElementRef& element, std::string_view attribute,
                            double pixelRatio) {
  // A single read is never cut short: the caller's own bound is all it has.
  return std::move(copyAll(element, {std::string(attribute)}, pixelRatio, std::nullopt).front());
}

std::vector<AXResult> AtspiSession::copyAll(
    const AtspiElementRef& element, const std::vector<std::string>& attributes, double pixelRatio,
    std::optional<std::chrono::steady_clock::time_point> deadline,
    std::optional<std::size_t> mostTextCharacters) {
  std::vector<AXResult> results;
  results.reserve(attributes.size());
  const auto failAll = [&](AXError error) {
    results.assign(attributes.size(), AXResult::failed(error));
    return std::move(results);
  };
  dropReleasedHandles();
  if (!connect()) {
    return failAll(AXError::apiDisabled);
  }
  if (element.kind() == AtspiElementRef::Kind::systemWide) {
    for (const std::string& attribute : attributes) {
      results.push_back(copyOfSystemWide(attribute));
    }
    return results;
  }
  AXError error = AXError::success;
  AccessiblePtr object = resolve(element, error);
  if (object == nullptr) {
    return failAll(error);
  }
  // Without a main loop of its own libatspi keeps nothing of an object but the interfaces
  // it offers, which stay the same for its whole life: they are not asked again.
  ObjectReading reading(object.get());
  reading.mostTextCharacters = mostTextCharacters;
  return copyAllOf(object.get(), element.kind() == AtspiElementRef::Kind::application, reading,
                   attributes, pixelRatio, deadline);
}

std::vector<AXResult> AtspiSession::copyAllOf(
    AtspiAccessible* object, bool application, ObjectReading& reading,
    const std::vector<std::string>& attributes, double pixelRatio,
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  std::vector<AXResult> results;
  results.reserve(attributes.size());
  WindowLookup windows;
  for (const std::string& attribute : attributes) {
    // An application that stopped answering costs one bound, not one timeout per attribute.
    if (deadline && std::chrono::steady_clock::now() >= *deadline) {
      results.push_back(AXResult::failed(AXError::cannotComplete));
      continue;
    }
    std::optional<AXResult> result;
    if (application) {
      result = copyOfApplication(object, attribute, windows);
    }
    results.push_back(result ? std::move(*result) : copyOfObject(reading, attribute, pixelRatio));
  }
  return results;
}

std::optional<AXResult> AtspiSession::copyOfApplication(AtspiAccessible* root,
                                                        std::string_view attribute,
                                                        WindowLookup& windows) {
  if (attribute == "AXFocusedUIElement") {
    return elementResult(focusedElementOf(root, windows));
  }
  if (attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
    return elementResult(focusedWindowOf(root, windows));
  }
  if (attribute == "AXParent") {
    return AXResult::failed(AXError::noValue);
  }
  // Everything else the application's root answers like any element.
  return std::nullopt;
}

AXResult AtspiSession::copyOfSystemWide(std::string_view attribute) {
  const bool alive =
      lastFocused_ != nullptr && hasState(lastFocused_.get(), ATSPI_STATE_DEFUNCT) == false;
  if (attribute == "AXFocusedUIElement") {
    return alive ? elementResult(glib::ref(lastFocused_.get()))
                 : AXResult::failed(AXError::noValue);
  }
  if (attribute == "AXFocusedApplication") {
    const auto pid = alive ? processOf(lastFocused_.get()) : std::nullopt;
    return pid ? AXResult::of(AtspiElementRef::application(*pid))
               : AXResult::failed(AXError::noValue);
  }
  return AXResult::failed(AXError::attributeUnsupported);
}

AXResult AtspiSession::copyParameterized(const AtspiElementRef& element, std::string_view attribute,
                                         const AXValue& parameter, double pixelRatio) {
  dropReleasedHandles();
  if (!connect()) {
    return AXResult::failed(AXError::apiDisabled);
  }
  if (attribute != "AXStringForRange" && attribute != "AXBoundsForRange") {
    return AXResult::failed(AXError::parameterizedAttributeUnsupported);
  }
  const auto range = valueAs<AXRange>(parameter);
  if (!range || range->location < 0 || range->length < 0) {
    return AXResult::failed(AXError::illegalArgument);
  }
  AXError error = AXError::success;
  AccessiblePtr object = resolve(element, error);
  if (object == nullptr) {
    return AXResult::failed(error);
  }
  if (!hasText(object.get())) {
    return AXResult::failed(AXError::parameterizedAttributeUnsupported);
  }
  if (attribute == "AXStringForRange") {
    auto text = textBetween(object.get(), range->location, range->location + range->length);
    return text ? AXResult::of(std::move(*text)) : AXResult::failed(AXError::noValue);
  }
  std::optional<AXRect> bounds;
  settleFirstRead(object.get(), FirstRead::textBounds, [&] {
    bounds = boundsOfRange(object.get(), *range, pixelRatio);
    return bounds.has_value();
  });
  // The characters are as far off as the element holding them.
  if (bounds) {
    if (const auto frame = frameOf(object.get(), pixelRatio)) {
      const AXPoint misplaced = misplacementOf(object.get(), *frame, pixelRatio);
      bounds->x += misplaced.x;
      bounds->y += misplaced.y;
    }
  }
  return bounds ? AXResult::of(*bounds) : AXResult::failed(AXError::noValue);
}

void AtspiSession::settleFirstRead(AtspiAccessible* object, FirstRead kind,
                                   const std::function<bool()>& read) {
  if (read()) {
    return;
  }
  // Only the web engine answers its first reads of a kind before it has the data; anywhere
  // else an empty answer is the answer, and waiting would only delay every first opening.
  if (toolkitOf(object) != "Gecko") {
    return;
  }
  const std::string busName = busNameOf(object);
  makeRoomFor(firstReadsDone_, busName, static_cast<std::size_t>(kMostApplications));
  unsigned& done = firstReadsDone_[busName];
  const auto bit = static_cast<unsigned>(kind);
  if ((done & bit) != 0) {
    return;
  }
  done |= bit;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::min<std::chrono::milliseconds>(kFirstReadSettling,
                                                            std::chrono::milliseconds(timeoutMs_));
  while (std::chrono::steady_clock::now() < deadline) {
    g_usleep(kFirstReadPollMicroseconds);
    atspi_accessible_clear_cache(object);
    if (read()) {
      return;
    }
  }
}

AXError AtspiSession::set(const AtspiElementRef& element, std::string_view attribute,
                          const AXValue& value) {
  dropReleasedHandles();
  if (!connect()) {
    return AXError::apiDisabled;
  }
  AXError error = AXError::success;
  AccessiblePtr object = resolve(element, error);
  if (object == nullptr) {
    return error;
  }
  if (attribute == "AXManualAccessibility") {
    // Every AT-SPI application exposes its tree without being asked.
    return valueAs<bool>(value) ? AXError::success : AXError::illegalArgument;
  }
  if (attribute == "AXFocused") {
    const auto focused = valueAs<bool>(value);
    if (!focused) {
      return AXError::illegalArgument;
    }
    return *focused ? focus(object.get()) : AXError::notImplemented;
  }
  if (attribute == "AXSelectedTextRange") {
    const auto range = valueAs<AXRange>(value);
    if (!range) {
      return AXError::illegalArgument;
    }
    return selectRange(object.get(), *range) ? AXError::success : AXError::failure;
  }
  return AXError::attributeUnsupported;
}

AXError AtspiSession::focus(AtspiAccessible* object) {
  if (!grabFocus(object)) {
    return AXError::failure;
  }
  // Toolkits report the new focus a moment after the grab; wait for it, at most as long as
  // one call may take. The cache is cleared each time: it may still hold the state before.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
  for (;;) {
    atspi_accessible_clear_cache(object);
    const auto focused = hasState(object, ATSPI_STATE_FOCUSED);
    if (focused == true) {
      break;
    }
    if (!focused.has_value() || std::chrono::steady_clock::now() >= deadline) {
      return AXError::failure;
    }
    g_usleep(kFocusPollMicroseconds);
  }
  remember(focusedByApplication_, object);
  lastFocused_ = glib::ref(object);
  return AXError::success;
}

}  // namespace textorra::platform::atspi
