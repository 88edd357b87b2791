#pragma once

// How often and when each snippet was used, kept in usage.json beside the snippet file.
// The file is read once at creation; from then on the entries in memory are the truth
// and every recorded use rewrites the file, readable by its owner alone (the ids are the
// entries' titles). Nothing about this file is ever reported: a broken or unwritable file
// only costs the ranking its history. Still, none is lost unseen: a damaged file is moved
// aside to usage.damaged.json (as the settings file is) before a fresh one is written, and
// a file that cannot be read at all (it may be perfectly good) is never written over; its
// uses then count in memory until the next start. Main thread only.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/matching/UsageEntry.h"
#include "core/seams/Clock.h"

namespace textorra {

class UsageStore {
 public:
  // `clock` gives the time of each recorded use and must outlive the store.
  UsageStore(std::filesystem::path fileURL, const Clock& clock);

  // usage.json in the folder of the default snippet file. Throws files::NoHomeFolderError
  // as that does.
  static std::filesystem::path defaultURL();

  const std::map<std::string, UsageEntry>& entries() const { return entries_; }
  const std::filesystem::path& fileURL() const { return fileURL_; }

  // Counts one use of `id` now and writes the file. The count stops at the largest
  // integer instead of overflowing.
  void record(std::string_view id);

 private:
  std::map<std::string, UsageEntry> load();
  void save() const;

  const std::filesystem::path fileURL_;
  const Clock& clock_;
  bool unreadable_ = false;  // the file is there but could not be read: it is never written
  std::map<std::string, UsageEntry> entries_;
};

}  // namespace textorra
