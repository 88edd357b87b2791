#pragma once

// In-memory stand-ins for the core's system seams.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/seams/DefaultsStore.h"
#include "core/seams/FileWatcher.h"
#include "core/seams/KeychainBackend.h"
#include "core/seams/PasteboardLike.h"
#include "core/seams/RandomSource.h"

namespace textorra::testing {

// Watches nothing; the test fires events for a path with fire().
class FakeFileWatcher final : public FileWatcher {
 public:
  std::unique_ptr<WatchHandle> watch(const std::filesystem::path& path, Target target,
                                     std::function<void()> onEvent) override;

  // Calls every live watch of `path`, as an event would.
  void fire(const std::filesystem::path& path);
  // Paths that cannot be watched (watch() returns null for them).
  std::set<std::filesystem::path> unwatchable;
  std::size_t activeWatchCount(const std::filesystem::path& path) const;
  // How many watches were ever made for `path`.
  std::size_t armCount(const std::filesystem::path& path) const;

 private:
  struct Watch {
    std::filesystem::path path;
    std::function<void()> onEvent;
  };
  class Handle;
  std::shared_ptr<std::vector<std::shared_ptr<Watch>>> watches_ =
      std::make_shared<std::vector<std::shared_ptr<Watch>>>();
  std::map<std::filesystem::path, std::size_t> armed_;
};

// A pasteboard in memory that behaves like the real one: every change raises the count.
class FakePasteboard final : public PasteboardLike {
 public:
  std::int64_t changeCount() const override { return changeCount_; }
  std::vector<PasteboardItem> snapshot() override { return items_; }
  std::optional<std::int64_t> fetchCount() const override {
    return countsFetches ? std::optional(fetches_) : std::nullopt;
  }
  void restore(const std::vector<PasteboardItem>& items) override;
  std::int64_t write(std::string_view text, bool concealed) override;

  // Another application copies plain text (or any items).
  void userCopies(std::string_view text);
  void userCopiesItems(std::vector<PasteboardItem> items);
  // Another application fetches the contents, as a target handling a paste does.
  void targetFetches() { ++fetches_; }
  const std::vector<PasteboardItem>& items() const { return items_; }

  // Whether fetchCount() tells the fetches, as the X11 clipboard does; off, it cannot tell.
  bool countsFetches = false;

 private:
  std::vector<PasteboardItem> items_;
  std::int64_t changeCount_ = 0;
  std::int64_t fetches_ = 0;
};

// A keyring in memory. Tests can make reads, saves or removals fail.
class FakeKeychainBackend final : public KeychainBackend {
 public:
  KeychainRead read(std::string_view service, std::string_view account) override;
  KeychainStatus save(std::string_view service, std::string_view account,
                      std::string_view value) override;
  KeychainStatus remove(std::string_view service, std::string_view account) override;

  std::optional<std::string> stored(std::string_view service, std::string_view account) const;

  bool failReads = false;     // reads report "failed" (a locked keyring)
  bool failSaves = false;     // saves fail and leave the old value
  bool failRemovals = false;  // removals fail and leave the item
  std::map<std::pair<std::string, std::string>, std::string> items;
};

// User defaults in memory that record every write and removal in order.
class FakeDefaultsStore final : public DefaultsStore {
 public:
  struct Write {
    std::string key;
    std::optional<DefaultsValue> value;  // absent for a removal
    bool operator==(const Write&) const = default;
  };

  std::optional<DefaultsValue> value(std::string_view key) const override;
  void set(std::string_view key, DefaultsValue value) override;
  void remove(std::string_view key) override;

  std::map<std::string, DefaultsValue, std::less<>> values;
  std::vector<Write> writes;
};

// Bytes 0, 1, 2, … so identifiers are predictable and distinct.
class CountingRandomSource final : public RandomSource {
 public:
  void fill(std::span<std::uint8_t> bytes) override;

 private:
  std::uint8_t next_ = 0;
};

}  // namespace textorra::testing
