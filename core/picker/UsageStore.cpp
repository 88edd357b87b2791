#include "core/picker/UsageStore.h"

#include <limits>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/files/Files.h"
#include "core/json/JsonDepth.h"
#include "core/json/JsonRead.h"
#include "core/json/JsonWrite.h"
#include "core/store/SnippetStore.h"

namespace textorra {
namespace {

// Every entry must have an integer "count" and a numeric "lastUsed"; one that does not
// makes the whole file unusable.
std::optional<std::map<std::string, UsageEntry>> decodeEntries(const std::string& bytes) {
  const nlohmann::json document = json::parseWithinDepth(bytes);
  if (!document.is_object()) {
    return std::nullopt;
  }
  std::map<std::string, UsageEntry> entries;
  for (const auto& [id, value] : document.items()) {
    if (!value.is_object()) {
      return std::nullopt;
    }
    const json::ObjectReader reader(value, id);
    const auto count = reader.integer("count");
    const auto lastUsed = reader.number("lastUsed");
    if (!count.present() || !lastUsed.present()) {
      return std::nullopt;
    }
    entries.emplace(id, UsageEntry{*count.value, *lastUsed.value});
  }
  return entries;
}

}  // namespace

UsageStore::UsageStore(std::filesystem::path fileURL, const Clock& clock)
    : fileURL_(std::move(fileURL)), clock_(clock), entries_(load()) {}

std::map<std::string, UsageEntry> UsageStore::load() {
  const files::ReadResult read = files::readAll(fileURL_);
  if (!read.bytes) {
    // Missing, or a folder on the way is not one: nothing there to lose.
    unreadable_ = read.error != std::errc::no_such_file_or_directory &&
                  read.error != std::errc::not_a_directory;
    return {};
  }
  if (auto entries = decodeEntries(*read.bytes)) {
    return std::move(*entries);
  }
  // Kept for whoever wants to look; when it cannot be moved, the next use replaces it
  // (writing needs the same folder).
  (void)files::setDamagedFileAside(fileURL_);
  return {};
}

std::filesystem::path UsageStore::defaultURL() {
  return SnippetStore::defaultURL().parent_path() / "usage.json";
}

void UsageStore::record(std::string_view id) {
  std::string key(id);
  const auto found = entries_.find(key);
  UsageEntry entry = found != entries_.end() ? found->second : UsageEntry{0, clock_.now()};
  if (entry.count < std::numeric_limits<std::int64_t>::max()) {
    ++entry.count;
  }
  entry.lastUsed = clock_.now();
  entries_.insert_or_assign(std::move(key), entry);
  save();
}

void UsageStore::save() const {
  if (unreadable_ || files::createFolders(fileURL_.parent_path())) {
    return;
  }
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [id, entry] : entries_) {
    document[id] = nlohmann::json{{"count", entry.count}, {"lastUsed", entry.lastUsed}};
  }
  const json::EncodeResult encoded = json::encode(document, json::Layout::compact);
  if (!encoded.ok()) {
    return;
  }
  // A failed write leaves the old file; the use still counts in memory.
  (void)files::writeAtomically(fileURL_, *encoded.text, files::kOwnerOnly);
}

}  // namespace textorra
