#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/seams/DefaultsStore.h"

namespace textorra::platform {

// The user defaults as a JSON file that keeps each value's type (see DefaultsJson.h).
// The whole file is written atomically on every change. A file whose contents cannot be
// read as defaults is moved aside to "defaults.damaged.json" (or "defaults.damaged-2.json",
// …) next to it, and the store starts with the values that could be read, or empty. A file
// that cannot be read at all (no permission, an I/O error) may be perfectly good: it is
// left alone, never overwritten, and the store runs on defaults and changes kept in memory
// until the next start. Main thread only.
class JsonDefaultsStore final : public DefaultsStore {
 public:
  explicit JsonDefaultsStore(std::filesystem::path file);

  // $XDG_CONFIG_HOME/Textorra/defaults.json. Throws files::NoHomeFolderError when the
  // environment names no home for it.
  static std::filesystem::path standardFile();

  std::optional<DefaultsValue> value(std::string_view key) const override;
  void set(std::string_view key, DefaultsValue value) override;
  void remove(std::string_view key) override;

  // Where a damaged file found at start was moved; absent when there was none.
  const std::optional<std::filesystem::path>& damagedFileCopy() const { return damagedCopy_; }
  // Whether values of that damaged file could be read and were kept.
  bool damagedFileLeftValues() const { return damagedLeftValues_; }

 private:
  void load();
  void setDamagedFileAside();
  void persist();

  std::filesystem::path file_;
  std::map<std::string, DefaultsValue, std::less<>> values_;
  std::optional<std::filesystem::path> damagedCopy_;
  bool damagedLeftValues_ = false;
  bool unsaved_ = false;     // the file does not hold the values (a write failed)
  bool unreadable_ = false;  // reading the file failed: it is never written
};

}  // namespace textorra::platform
