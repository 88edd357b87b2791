/*
 * Keeps the desktop registrations of named shortcuts in step with the stored settings. onKeyDown()
 * creates an entry; new recordings, the end of a pause and retries all go through registerEntry(),
 * which reads the setting afresh and leaves the entry with a registration, a failure or neither.
 * watchFailures() then switches the registrar's watch on or off, depending on whether a failure
 * remains, and `changed` tells listeners. Nothing is locked: the registrar calls back on the main
 * thread, and the entries must be used there too.
 */
#include "platform/input/ShortcutCenter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace textorra::platform {

namespace {

// A recorded shortcut is kept as the list [key code, modifier flags]; an empty list
// records that the user removed the shortcut. Anything else reads as "not recorded".
std::optional<std::optional<Shortcut>> decodeRecorded(const DefaultsValue& value) {
  const auto* list = value.as<DefaultsValue::List>();
  if (list == nullptr) {
    return std::nullopt;
  }
  if (list->empty()) {
    // The outer optional is set and the inner one empty: a removal was recorded, so the default
    // must not apply.
    return std::optional<Shortcut>{};
  }
  if (list->size() != 2) {
    return std::nullopt;
  }
  const auto* keyCode = (*list)[0].as<std::int64_t>();
  const auto* modifiers = (*list)[1].as<std::int64_t>();
  // The range is checked before narrowing: 65536 would otherwise wrap to 0, the code of the A key.
  if (keyCode == nullptr || modifiers == nullptr || *keyCode < 0 ||
      *keyCode > std::numeric_limits<VirtualKeyCode>::max() || *modifiers < 0) {
    return std::nullopt;
  }
  return std::optional<Shortcut>{
      Shortcut{static_cast<VirtualKeyCode>(*keyCode), static_cast<ModifierFlags>(*modifiers)}};
}

// Ctrl+Space is stored as [49, 262144]; no shortcut is stored as an empty list, which differs from
// having no stored value.
DefaultsValue encodeRecorded(const std::optional<Shortcut>& shortcut) {
  DefaultsValue::List list;
  if (shortcut) {
    list.resize(2);
    list[0].value = static_cast<std::int64_t>(shortcut->keyCode);
    list[1].value = static_cast<std::int64_t>(shortcut->modifiers);
  }
  return DefaultsValue{std::move(list)};
}

std::optional<Shortcut> storedShortcut(const DefaultsStore& defaults, std::string_view rawName,
                                       const Shortcut& defaultShortcut) {
  // The settings key is built from the raw name alone, so an empty default shortcut will do here.
  const auto value = defaults.value(ShortcutCenter::defaultsKey(ShortcutName{rawName, {}}));
  if (value) {
    if (auto recorded = decodeRecorded(*value)) {
      return *recorded;
    }
  }
  return defaultShortcut;
}

}  // namespace

// The source is left without a center, so each counted pause is ended only once.
ShortcutCenter::Pause::Pause(Pause&& other) noexcept
    : center_(std::exchange(other.center_, nullptr)) {}

ShortcutCenter::Pause& ShortcutCenter::Pause::operator=(Pause&& other) noexcept {
  if (this != &other) {
    // Gives back the pause this object held so far; overwriting it would leave the count raised
    // for good.
    end();
    center_ = std::exchange(other.center_, nullptr);
  }
  return *this;
}

ShortcutCenter::Pause::~Pause() {
  end();
}

void ShortcutCenter::Pause::end() {
  // The pointer is cleared before the call, so a second end() does nothing.
  if (ShortcutCenter* center = std::exchange(center_, nullptr)) {
    center->endPause();
  }
}

ShortcutCenter::ShortcutCenter(DefaultsStore& defaults, HotkeyRegistrar& registrar)
    : defaults_(defaults), registrar_(registrar) {}

ShortcutCenter::~ShortcutCenter() {
  // The watch callback captures `this` and must be withdrawn before the object goes.
  if (watching_) {
    registrar_.watchForFreedShortcuts({});
  }
}

std::string ShortcutCenter::defaultsKey(const ShortcutName& name) {
  return "globalShortcut." + std::string(name.rawName);
}

std::optional<Shortcut> ShortcutCenter::shortcut(const ShortcutName& name) const {
  return storedShortcut(defaults_, name.rawName, name.defaultShortcut);
}

void ShortcutCenter::setShortcut(const ShortcutName& name, std::optional<Shortcut> shortcut) {
  // Storing comes first because registerEntry() reads the shortcut back from the defaults.
  defaults_.set(defaultsKey(name), encodeRecorded(shortcut));
  const std::string rawName(name.rawName);
  if (auto found = entries_.find(rawName); found != entries_.end()) {
    registerEntry(rawName, found->second);
  }
  changed.emit(rawName);
  // The old shortcut may have been what kept another name from registering.
  for (auto& [otherName, entry] : entries_) {
    // During a pause no entry has a failure, so this loop then does nothing.
    if (otherName != rawName && entry.failure) {
      registerEntry(otherName, entry);
      changed.emit(otherName);
    }
  }
  watchFailures();
}

// A second call for the same name replaces its handler and default. During a pause the entry is
// only filled in, and registerAll() registers it later.
void ShortcutCenter::onKeyDown(const ShortcutName& name, std::function<void()> handler) {
  const std::string rawName(name.rawName);
  Entry& entry = entries_[rawName];
  entry.defaultShortcut = name.defaultShortcut;
  entry.handler = std::move(handler);
  registerEntry(rawName, entry);
  changed.emit(rawName);
  watchFailures();
}

ShortcutCenter::Pause ShortcutCenter::pause() {
  // Pauses nest: only the first unregisters, and only the end of the last registers again.
  if (pauseCount_++ == 0) {
    unregisterAll();
  }
  return Pause(this);
}

void ShortcutCenter::endPause() {
  if (--pauseCount_ == 0) {
    registerAll();
  }
}

ShortcutState ShortcutCenter::state(const ShortcutName& name) const {
  const auto found = entries_.find(name.rawName);
  // The stored shortcut is checked before the pause, so a removed one reads as not set even while
  // paused.
  if (found == entries_.end() || !found->second.handler || !shortcut(name)) {
    return ShortcutState::notSet;
  }
  if (pauseCount_ > 0) {
    return ShortcutState::paused;
  }
  if (found->second.failure) {
    return ShortcutState::failed;
  }
  return found->second.registration ? ShortcutState::registered : ShortcutState::notSet;
}

std::optional<HotkeyFailure> ShortcutCenter::failure(const ShortcutName& name) const {
  const auto found = entries_.find(name.rawName);
  if (found == entries_.end() || pauseCount_ > 0) {
    return std::nullopt;
  }
  return found->second.failure;
}

// Brings one entry in line with the stored shortcut. It neither emits `changed` nor updates the
// watch; callers do both once their entries are settled.
void ShortcutCenter::registerEntry(const std::string& rawName, Entry& entry) {
  // The old grab goes first, so a shortcut moved to another key frees its old one and a
  // name re-recorded with the same key does not collide with itself.
  entry.registration.reset();
  entry.failure.reset();
  if (!entry.handler || pauseCount_ > 0) {
    return;
  }
  const auto current = storedShortcut(defaults_, rawName, entry.defaultShortcut);
  if (!current) {
    return;
  }
  // Marks this attempt, so a late loss report from a replaced registration is ignored: one from
  // generation 1 no longer matches once the entry is at 2.
  const std::uint64_t generation = ++entry.generation;
  auto onPress = [this, rawName] {
    const auto found = entries_.find(rawName);
    if (found != entries_.end() && found->second.handler) {
      // A copy: the handler may record a new shortcut, which replaces the entry's state.
      const auto handler = found->second.handler;
      handler();
    }
  };
  auto onLost = [this, rawName, generation](HotkeyFailure failure) {
    const auto found = entries_.find(rawName);
    // Unregistering for a pause leaves the generation as it is; the missing registration is what
    // turns a late report away then.
    if (found == entries_.end() || found->second.generation != generation ||
        !found->second.registration) {
      return;
    }
    found->second.registration.reset();
    found->second.failure = failure;
    changed.emit(rawName);
    watchFailures();
  };
  auto result = registrar_.registerHotkey(*current, std::move(onPress), std::move(onLost));
  if (auto* registration = std::get_if<std::unique_ptr<HotkeyRegistration>>(&result)) {
    entry.registration = std::move(*registration);
  } else {
    entry.failure = std::get<HotkeyFailure>(result);
  }
}

void ShortcutCenter::unregisterAll() {
  for (auto& [rawName, entry] : entries_) {
    entry.registration.reset();
    entry.failure.reset();
  }
  // The failures are gone by now, so this stops the watch for the length of the pause.
  watchFailures();
  for (const auto& [rawName, entry] : entries_) {
    changed.emit(rawName);
  }
}

void ShortcutCenter::registerAll() {
  for (auto& [rawName, entry] : entries_) {
    registerEntry(rawName, entry);
  }
  watchFailures();
  // Emitted in a second pass, so a listener that asks for another name's state sees the finished
  // result.
  for (const auto& [rawName, entry] : entries_) {
    changed.emit(rawName);
  }
}

void ShortcutCenter::watchFailures() {
  const bool anyFailed = std::any_of(entries_.begin(), entries_.end(), [](const auto& named) {
    return named.second.failure.has_value();
  });
  // The registrar hears only of the switch between no failures and some, not of each further
  // failure.
  if (anyFailed == watching_) {
    return;
  }
  watching_ = anyFailed;
  if (watching_) {
    registrar_.watchForFreedShortcuts([this] { retryFailures(); });
  } else {
    registrar_.watchForFreedShortcuts({});
  }
}

void ShortcutCenter::retryFailures() {
  std::vector<std::string> changedNames;
  for (auto& [rawName, entry] : entries_) {
    if (!entry.failure) {
      continue;
    }
    // Kept because registerEntry() clears the failure before it tries again. A shortcut taken
    // before and after stays silent; one that succeeds or fails for another reason is announced.
    const std::optional<HotkeyFailure> before = entry.failure;
    registerEntry(rawName, entry);
    // Still held: nothing to tell.
    if (entry.failure != before) {
      changedNames.push_back(rawName);
    }
  }
  // Updated only after the whole round, so the failures cleared for a moment during each attempt
  // do not switch the watch off and on.
  watchFailures();
  // The names are copies, so listeners run while no loop over the entries is in progress.
  for (const std::string& rawName : changedNames) {
    changed.emit(rawName);
  }
}

}  // namespace textorra::platform
