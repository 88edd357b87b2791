/*
 * Implements the in-memory fakes behind the core's system interfaces. Their state lies in plain
 * containers and counters, and tests cause failures or outside events through public fields and
 * extra methods. A simulated failure returns before anything is changed. Only the file watcher has
 * shared ownership: its handles refer to the list of watches and take themselves out of it.
 */
#include "tests/support/Fakes.h"

#include <algorithm>

namespace textorra::testing {

// Ends its watch on destruction. The list is held weakly, so a handle that outlives the watcher
// finds it gone and does nothing.
class FakeFileWatcher::Handle final : public WatchHandle {
 public:
  Handle(std::weak_ptr<std::vector<std::shared_ptr<Watch>>> watches, std::shared_ptr<Watch> watch)
      : watches_(std::move(watches)), watch_(std::move(watch)) {}
  ~Handle() override {
    if (auto watches = watches_.lock()) {
      std::erase(*watches, watch_);
    }
  }

 private:
  std::weak_ptr<std::vector<std::shared_ptr<Watch>>> watches_;
  std::shared_ptr<Watch> watch_;
};

// An unwatchable path returns null before it is counted, so armCount covers successful watches
// only. The target is ignored. The caller must keep the handle, as dropping it ends the watch at
// once.
std::unique_ptr<WatchHandle> FakeFileWatcher::watch(const std::filesystem::path& path, Target,
                                                    std::function<void()> onEvent) {
  if (unwatchable.contains(path)) {
    return nullptr;
  }
  ++armed_[path];
  auto watch = std::make_shared<Watch>(Watch{path, std::move(onEvent)});
  watches_->push_back(watch);
  return std::make_unique<Handle>(watches_, watch);
}

void FakeFileWatcher::fire(const std::filesystem::path& path) {
  // The copy also keeps each watch alive while its callback runs, even if that callback drops its
  // own handle. Watches added meanwhile wait for the next fire().
  const auto snapshot = *watches_;  // callbacks may re-arm
  for (const auto& watch : snapshot) {
    // The second condition skips a watch that an earlier callback of this round has ended: if the
    // first of two callbacks drops the other's handle, the other is not called.
    if (watch->path == path &&
        std::find(watches_->begin(), watches_->end(), watch) != watches_->end()) {
      watch->onEvent();
    }
  }
}

std::size_t FakeFileWatcher::activeWatchCount(const std::filesystem::path& path) const {
  return static_cast<std::size_t>(std::count_if(
      watches_->begin(), watches_->end(), [&](const auto& watch) { return watch->path == path; }));
}

// Ending a watch does not lower this number. Arming a path, dropping the handle and arming again
// gives 2 here, while activeWatchCount gives 1.
std::size_t FakeFileWatcher::armCount(const std::filesystem::path& path) const {
  const auto it = armed_.find(path);
  return it == armed_.end() ? 0 : it->second;
}

// Putting old contents back is a change too and raises the count.
void FakePasteboard::restore(const std::vector<PasteboardItem>& items) {
  items_ = items;
  ++changeCount_;
}

// Replaces all items with a single one and returns the new count, so a caller can later tell
// whether someone else has changed the contents: from 4 it returns 5, and any other count means a
// later change. Concealed text carries three marker types beside the plain text.
std::int64_t FakePasteboard::write(std::string_view text, bool concealed) {
  PasteboardItem item{{std::string(pasteboard::kPlainTextType), std::string(text)}};
  if (concealed) {
    item.emplace(pasteboard::kConcealedType, "");
    item.emplace(pasteboard::kTransientType, "");
    item.emplace(pasteboard::kPasswordManagerHintType, pasteboard::kPasswordManagerHintSecret);
  }
  items_ = {std::move(item)};
  return ++changeCount_;
}

void FakePasteboard::userCopies(std::string_view text) {
  userCopiesItems({{{std::string(pasteboard::kPlainTextType), std::string(text)}}});
}

void FakePasteboard::userCopiesItems(std::vector<PasteboardItem> items) {
  items_ = std::move(items);
  ++changeCount_;
}

// The failure switch is checked before the lookup, so a failed read tells nothing about whether
// the item exists.
KeychainRead FakeKeychainBackend::read(std::string_view service, std::string_view account) {
  if (failReads) {
    return KeychainRead::failed({-1, "Der Schlüsselbund ist gesperrt."});
  }
  const auto it = items.find({std::string(service), std::string(account)});
  return it == items.end() ? KeychainRead::missing() : KeychainRead::found(it->second);
}

KeychainStatus FakeKeychainBackend::save(std::string_view service, std::string_view account,
                                         std::string_view value) {
  if (failSaves) {
    return {-1, "Speichern fehlgeschlagen"};
  }
  items[{std::string(service), std::string(account)}] = std::string(value);
  return {};
}

// Removing an item that does not exist succeeds.
KeychainStatus FakeKeychainBackend::remove(std::string_view service, std::string_view account) {
  if (failRemovals) {
    return {-1, "Entfernen fehlgeschlagen"};
  }
  items.erase({std::string(service), std::string(account)});
  return {};
}

// Ignores failReads, so a test can inspect the contents while reads fail.
std::optional<std::string> FakeKeychainBackend::stored(std::string_view service,
                                                       std::string_view account) const {
  const auto it = items.find({std::string(service), std::string(account)});
  return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<DefaultsValue> FakeDefaultsStore::value(std::string_view key) const {
  const auto it = values.find(key);
  return it == values.end() ? std::nullopt : std::optional<DefaultsValue>(it->second);
}

void FakeDefaultsStore::set(std::string_view key, DefaultsValue value) {
  // Copies the value here and moves it below; in the reverse order the map would receive a
  // moved-from value.
  values.insert_or_assign(std::string(key), value);
  writes.push_back({std::string(key), std::move(value)});
}

void FakeDefaultsStore::remove(std::string_view key) {
  if (const auto it = values.find(key); it != values.end()) {
    values.erase(it);
  }
  // Recorded even if the key had no value, so `writes` shows each call and not just each change.
  writes.push_back({std::string(key), std::nullopt});
}

// The counter runs on between calls: two fills of 16 bytes give 0 to 15 and then 16 to 31. After
// 255 it starts again at 0, so values repeat after 256 bytes.
void CountingRandomSource::fill(std::span<std::uint8_t> bytes) {
  for (auto& byte : bytes) {
    byte = next_++;
  }
}

}  // namespace textorra::testing
