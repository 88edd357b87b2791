// Attribute reads of the AT-SPI session: what each attribute name means for an AT-SPI
// object.
#include <algorithm>

#include "platform/accessibility/linux/AtspiSession.h"
#include "platform/accessibility/linux/BoundedCache.h"

namespace textorra::platform::atspi {

namespace {

// The application's windows, listed from its root.
constexpr int kMostWindows = 2000;
constexpr int kMostAncestors = 64;
// Elements asked at most when walking a window for its focused element.
constexpr int kMostWalked = 600;
// How long the first lookup of an application's windows may wait for its answer.
constexpr int kFirstContactMs = 500;
constexpr int kMostApplications = 512;
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC

AXResult textResult(std::optional<std::string> text) {
  return text ? AXResult::of(std::move(*text)) : AXResult::failed(AXError::noValue);
}

AXResult boolResult(std::optional<bool> value) {
  return value ? AXResult::of(*value) : AXResult::failed(AXError::noValue);
}

// Running text of documents marks embedded objects (links, images) with U+FFFC.
std::string withoutEmbeddedObjects(std::string text) {
  for (auto at = text.find(kObjectReplacement); at != std::string::npos;
       at = text.find(kObjectReplacement, at)) {
    text.erase(at, kObjectReplacement.size());
  }
  return text;
}

bool isStaticTextRole(std::optional<AtspiRole> role) {
  if (!role) {
    return false;
  }
  const std::string_view axRole = axRolesFor({*role}).role;
  return axRole == "AXStaticText" || axRole == "AXHeading";
}

// LibreOffice keeps its document view focused together with the paragraph that has the
// caret: the innermost focused element is the one typed into. An element with text is
// innermost already; one with a great many children (a spreadsheet's table) is not
// searched, which could keep its application busy for long.
AccessiblePtr innermostFocused(AccessiblePtr focused) {
  constexpr int kMostLevels = 4;
  constexpr int kMostChildrenSearched = 64;
  for (int level = 0; level < kMostLevels && focused != nullptr && !hasText(focused.get()) &&
                      childCount(focused.get()).value_or(0) <= kMostChildrenSearched;
       ++level) {
    AccessiblePtr inner = firstDescendantInState(focused.get(), ATSPI_STATE_FOCUSED);
    if (inner == nullptr) {
      break;
    }
    focused = std::move(inner);
  }
  return focused;
}

}  // namespace

AXResult AtspiSession::copyOfObject(ObjectReading& reading, std::string_view attribute,
                                    double pixelRatio) {
  AtspiAccessible* object = reading.object();
  if (attribute == "AXRole" || attribute == "AXSubrole") {
    const auto roles = reading.axRoles();
    if (!roles) {
      return AXResult::failed(AXError::cannotComplete);
    }
    const std::string_view value = attribute == "AXRole" ? roles->role : roles->subrole;
    return value.empty() ? AXResult::failed(AXError::noValue) : AXResult::of(std::string(value));
  }
  if (attribute == "AXTitle") {
    return textResult(reading.name ? *reading.name : nameOf(object));
  }
  if (attribute == "AXDescription") {
    return textResult(reading.description ? *reading.description : descriptionOf(object));
  }
  if (attribute == "AXPlaceholderValue") {
    std::optional<std::string> placeholder;
    settleFirstRead(object, FirstRead::objectAttributes, [&] {
      placeholder = placeholderOf(reading);
      return placeholder.has_value();
    });
    return textResult(std::move(placeholder));
  }
  if (attribute == "AXValue") {
    return valueOf(reading);
  }
  if (attribute == "AXNumberOfCharacters") {
    if (!hasText(object)) {
      return AXResult::failed(AXError::attributeUnsupported);
    }
    const auto count = characterCount(object);
    return count ? AXResult::of(static_cast<double>(*count)) : AXResult::failed(AXError::noValue);
  }
  if (attribute == "AXSelectedTextRange") {
    if (!hasText(object)) {
      return AXResult::failed(AXError::attributeUnsupported);
    }
    const auto range = selectedRange(object);
    return range ? AXResult::of(*range) : AXResult::failed(AXError::noValue);
  }
  if (attribute == "AXPosition" || attribute == "AXSize" || attribute == "AXFrame") {
    if (!reading.frame) {
      std::optional<AXRect> read;
      settleFirstRead(object, FirstRead::frame, [&] {
        read = frameOf(object, pixelRatio);
        return read.has_value();
      });
      if (read) {
        const AXPoint misplaced = misplacementOf(object, *read, pixelRatio);
        read->x += misplaced.x;
        read->y += misplaced.y;
      }
      reading.frame = read;
    }
    const std::optional<AXRect>& frame = *reading.frame;
    if (!frame) {
      return AXResult::failed(AXError::noValue);
    }
    if (attribute == "AXPosition") {
      return AXResult::of(AXPoint{frame->x, frame->y});
    }
    if (attribute == "AXSize") {
      return AXResult::of(AXSize{frame->width, frame->height});
    }
    return AXResult::of(*frame);
  }
  if (attribute == "AXEnabled") {
    return boolResult(reading.hasState(ATSPI_STATE_ENABLED));
  }
  if (attribute == "AXEditable") {
    return boolResult(reading.hasState(ATSPI_STATE_EDITABLE));
  }
  if (attribute == "AXFocused") {
    return boolResult(reading.hasState(ATSPI_STATE_FOCUSED));
  }
  if (attribute == "AXHidden") {
    // What the application hides. An element that is only scrolled out of view or lies
    // outside its window is not showing, but it is not hidden: focusing it brings it into
    // view.
    const auto visible = reading.hasState(ATSPI_STATE_VISIBLE);
    return boolResult(visible ? std::optional<bool>(!*visible) : std::nullopt);
  }
  if (attribute == "AXChildren") {
    return childrenOf(reading);
  }
  if (attribute == "AXParent") {
    return parentResult(object);
  }
  if (attribute == "AXWindow" || attribute == "AXTopLevelUIElement") {
    return elementResult(windowOf(object));
  }
  if (attribute == "AXTitleUIElement") {
    return elementResult(labelledBy(object));
  }
  if (attribute == "AXURL") {
    return textResult(documentAttribute(object, "DocURL"));
  }
  return AXResult::failed(AXError::attributeUnsupported);
}

AXResult AtspiSession::findDescendant(const AtspiElementRef& root, std::string_view role,
                                      int mostVisited, std::chrono::milliseconds searching) {
  const auto started = std::chrono::steady_clock::now();
  dropReleasedHandles();
  if (!connect()) {
    return AXResult::failed(AXError::apiDisabled);
  }
  AXError error = AXError::success;
  AccessiblePtr object = resolve(root, error);
  if (object == nullptr) {
    return AXResult::failed(error);
  }
  if (const auto roles = atspiRolesFor(role)) {
    if (auto found = firstDescendantByQuery(object.get(), *roles)) {
      return *found == nullptr ? AXResult::failed(AXError::noValue)
                               : elementResult(std::move(*found));
    }
  }
  // The application cannot search (or the role depends on states): depth first, element by
  // element, as far as allowed.
  if (mostVisited <= 0) {
    return AXResult::failed(AXError::failure);
  }
  struct Level {
    AccessiblePtr parent;
    std::vector<AccessiblePtr> children;
    std::size_t next = 0;
  };
  const auto childrenOf = [](AtspiAccessible* parent) {
    ObjectReading reading(parent);
    const int count = reading.walkableChildCount().value_or(0);
    if (count == 0) {
      return std::vector<AccessiblePtr>();
    }
    if (auto queried = childrenByQuery(parent, count)) {
      return std::move(*queried);
    }
    std::vector<AccessiblePtr> children;
    for (int i = 0; i < count; ++i) {
      children.push_back(childAt(parent, i));
    }
    return children;
  };
  std::vector<Level> path;
  path.push_back({glib::ref(object.get()), childrenOf(object.get()), 0});
  for (int visited = 0; !path.empty() && visited < mostVisited &&
                        std::chrono::steady_clock::now() - started < searching;) {
    Level& level = path.back();
    if (level.next >= level.children.size() || path.size() > kMostAncestors) {
      path.pop_back();
      continue;
    }
    AccessiblePtr child = std::move(level.children[level.next++]);
    ++visited;
    if (child == nullptr || isOurs(child.get())) {
      continue;
    }
    ObjectReading reading(child.get());
    const auto roles = reading.axRoles();
    if (roles && roles->role == role) {
      return elementResult(std::move(child));
    }
    auto grandchildren = childrenOf(child.get());
    path.push_back({std::move(child), std::move(grandchildren), 0});
  }
  // Only a walk of the whole tree tells that there is none.
  return AXResult::failed(path.empty() ? AXError::noValue : AXError::failure);
}

std::optional<std::string> AtspiSession::textOf(ObjectReading& reading) {
  if (!reading.mostTextCharacters) {
    return wholeText(reading.object());
  }
  // Asking beyond the end is not safe with every toolkit: the length comes first.
  if (!reading.textLength) {
    reading.textLength = characterCount(reading.object());
  }
  const std::optional<std::int64_t> length = *reading.textLength;
  if (!length) {
    return std::nullopt;
  }
  const auto end =
      std::min<std::int64_t>(*length, static_cast<std::int64_t>(*reading.mostTextCharacters));
  // Within the text, asking for all of it is asking for the same.
  return end > 0 ? leadingText(reading.object(), end < *length ? end : -1) : std::string();
}

AXResult AtspiSession::valueOf(ObjectReading& reading) {
  AtspiAccessible* object = reading.object();
  const auto role = reading.role();
  if (!role) {
    return AXResult::failed(AXError::cannotComplete);
  }
  if (*role == ATSPI_ROLE_PASSWORD_TEXT) {
    return AXResult::failed(AXError::noValue);
  }
  if (reading.textInterface ? *reading.textInterface : hasText(object)) {
    // The role is known not to be a password field's.
    auto text = reading.text ? *reading.text : textOf(reading);
    if (!text) {
      return AXResult::failed(AXError::noValue);
    }
    // The states are asked only when there is an embedded object to take out.
    if (text->find(kObjectReplacement) == std::string::npos ||
        reading.hasState(ATSPI_STATE_EDITABLE).value_or(false)) {
      return AXResult::of(std::move(*text));
    }
    return AXResult::of(withoutEmbeddedObjects(std::move(*text)));
  }
  if (const auto number = numericValueOf(object)) {
    return AXResult::of(*number);
  }
  if (isStaticTextRole(role)) {
    return textResult(reading.name ? *reading.name : nameOf(object));
  }
  return AXResult::failed(AXError::noValue);
}

AXResult AtspiSession::childrenOf(ObjectReading& reading) {
  AtspiAccessible* object = reading.object();
  // An object that makes up its children, or has thousands, is not walked into: it lists
  // none.
  const auto count = reading.walkableChildCount();
  if (!count) {
    return AXResult::failed(AXError::cannotComplete);
  }
  if (*count == 0) {
    return AXResult::of(AXElementList{});
  }
  if (auto queried = childrenByQuery(object, *count)) {
    AXElementList children;
    children.reserve(queried->size());
    for (const AccessiblePtr& child : *queried) {
      if (auto handle = handleFor(child.get())) {
        children.push_back(std::move(*handle));
      }
    }
    return AXResult::of(std::move(children));
  }
  AXElementList children;
  children.reserve(static_cast<std::size_t>(*count));
  for (int i = 0; i < *count; ++i) {
    AccessiblePtr child = childAt(object, i);
    if (auto handle = handleFor(child.get())) {
      children.push_back(std::move(*handle));
    }
  }
  return AXResult::of(std::move(children));
}

AXResult AtspiSession::parentResult(AtspiAccessible* object) {
  AccessiblePtr parent = parentOf(object);
  if (parent == nullptr) {
    return AXResult::failed(AXError::noValue);
  }
  return elementResult(std::move(parent));
}

AccessiblePtr AtspiSession::windowOf(AtspiAccessible* object) {
  AccessiblePtr current = glib::ref(object);
  for (int step = 0; step < kMostAncestors && current != nullptr; ++step) {
    const auto role = roleOf(current.get());
    if (!role) {
      return nullptr;
    }
    if (isWindowRole(*role)) {
      return current;
    }
    AccessiblePtr parent = parentOf(current.get());
    if (parent == nullptr) {
      return nullptr;
    }
    const auto parentRole = roleOf(parent.get());
    // A top-level element that is no window of its own kind stands for its window.
    if (parentRole == ATSPI_ROLE_APPLICATION || parentRole == ATSPI_ROLE_DESKTOP_FRAME) {
      return *role == ATSPI_ROLE_APPLICATION ? nullptr : std::move(current);
    }
    current = std::move(parent);
  }
  return nullptr;
}

AccessiblePtr AtspiSession::focusedElementOf(AtspiAccessible* root, WindowLookup& windows) {
  AccessiblePtr window = focusedWindowOf(root, windows);
  AccessiblePtr remembered;
  if (auto entry = focusedByApplication_.find(busNameOf(root));
      entry != focusedByApplication_.end()) {
    remembered = glib::ref(entry->second.get());
  }
  // The element that took the focus last counts only in the window that has (or last had)
  // the keyboard: an element of another window may keep its focused state.
  AccessiblePtr known;
  if (remembered != nullptr && (window == nullptr || liesIn(remembered.get(), window.get()))) {
    atspi_accessible_clear_cache(remembered.get());
    const auto focused = hasState(remembered.get(), ATSPI_STATE_FOCUSED);
    if (focused == true) {
      return currentCellOr(innermostFocused(std::move(remembered)));
    }
    if (focused.has_value()) {
      known = std::move(remembered);
    }
  }
  // While the application has an active window, it knows its focus best; a focus event
  // still on its way must not make us answer with the element before. It is asked too
  // when no element of that window is known (a window that lost the keyboard for a moment
  // to a grab keeps its focused element).
  if (window != nullptr && (windows.active || known == nullptr)) {
    AccessiblePtr focused = firstDescendantInState(window.get(), ATSPI_STATE_FOCUSED);
    // Without a focus event since our start and without the query (some toolkits do not
    // offer it), the focused element is looked for among the active window's showing
    // elements.
    if (focused == nullptr && known == nullptr && windows.active) {
      focused = firstShowingDescendantInState(window.get(), ATSPI_STATE_FOCUSED, kMostWalked);
    }
    if (focused != nullptr) {
      focused = innermostFocused(std::move(focused));
      remember(focusedByApplication_, focused.get());
      return currentCellOr(std::move(focused));
    }
  }
  // Otherwise (another application's panel has the keyboard) the element that had the
  // focus last still counts as the application's focused element.
  return known;
}

AccessiblePtr AtspiSession::currentCellOr(AccessiblePtr focused) {
  // A focused text is where the user types (a cell being edited), whatever its table says.
  if (focused == nullptr || hasText(focused.get())) {
    return focused;
  }
  const auto cell = activeDescendantByApplication_.find(busNameOf(focused.get()));
  if (cell == activeDescendantByApplication_.end()) {
    return focused;
  }
  // The table holds the keyboard itself, and the element found focused is its own or one
  // of its window's panes (a spreadsheet reports no focus change when a cell is clicked).
  // Once a cell is being edited, the focus lies on the cell's text instead, and the table
  // is no longer focused.
  AccessiblePtr table = parentOf(cell->second.get());
  if (table != nullptr) {
    atspi_accessible_clear_cache(table.get());
  }
  if (table == nullptr || hasState(table.get(), ATSPI_STATE_MANAGES_DESCENDANTS) != true ||
      hasState(table.get(), ATSPI_STATE_FOCUSED) != true ||
      hasState(cell->second.get(), ATSPI_STATE_DEFUNCT) == true) {
    return focused;
  }
  return glib::ref(cell->second.get());
}

AccessiblePtr AtspiSession::focusedWindowOf(AtspiAccessible* root, WindowLookup& windows) {
  if (!windows.done) {
    findFocusedWindowOf(root, windows);
    windows.done = true;
  }
  return windows.window != nullptr ? glib::ref(windows.window.get()) : nullptr;
}

void AtspiSession::findFocusedWindowOf(AtspiAccessible* root, WindowLookup& windows) {
  auto windowCount = childCount(root);
  // LibreOffice answers the first request of a program that started after it late, and
  // so it does a moment after it started itself: the first lookup of an application's
  // windows may wait longer, once.
  if (!windowCount) {
    const std::string busName = busNameOf(root);
    makeRoomFor(firstReadsDone_, busName, static_cast<std::size_t>(kMostApplications));
    unsigned& done = firstReadsDone_[busName];
    const auto bit = static_cast<unsigned>(FirstRead::windows);
    if ((done & bit) == 0) {
      done |= bit;
      atspi_set_timeout(kFirstContactMs, kFirstContactMs);
      windowCount = childCount(root);
      atspi_set_timeout(timeoutMs_, timeoutMs_);
    }
  }
  const int count = std::min(windowCount.value_or(0), kMostWindows);
  AccessiblePtr firstShowing;
  for (int i = 0; i < count; ++i) {
    AccessiblePtr window = childAt(root, i);
    if (window == nullptr) {
      continue;
    }
    if (hasState(window.get(), ATSPI_STATE_ACTIVE) == true) {
      windows.window = std::move(window);
      windows.active = true;
      return;
    }
    if (firstShowing == nullptr && hasState(window.get(), ATSPI_STATE_SHOWING) == true) {
      firstShowing = std::move(window);
    }
  }
  // No window of the application is active (another application's panel has the
  // keyboard): the one it activated last, else the one holding its focus.
  const std::string busName = busNameOf(root);
  if (auto known = activeWindowByApplication_.find(busName);
      known != activeWindowByApplication_.end() &&
      hasState(known->second.get(), ATSPI_STATE_DEFUNCT) == false) {
    windows.window = glib::ref(known->second.get());
    return;
  }
  if (auto focused = focusedByApplication_.find(busName);
      focused != focusedByApplication_.end() &&
      hasState(focused->second.get(), ATSPI_STATE_DEFUNCT) == false) {
    if (AccessiblePtr window = windowOf(focused->second.get())) {
      windows.window = std::move(window);
      return;
    }
  }
  windows.window = std::move(firstShowing);
}

}  // namespace textorra::platform::atspi
