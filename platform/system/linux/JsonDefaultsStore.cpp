#include "platform/system/linux/JsonDefaultsStore.h"

#include <QtGlobal>
#include <string_view>

#include "core/files/Files.h"
#include "core/json/JsonDepth.h"
#include "core/json/JsonWrite.h"
#include "core/text/Unicode.h"
#include "platform/system/linux/DefaultsJson.h"

namespace textorra::platform {

namespace {

// The JSON levels of a file whose values nest lists as deep as a value may: the file's
// object, an object and an array per list, and the innermost value's object. A file nested
// deeper is refused before its tree is built, which would take memory in proportion.
constexpr std::size_t kDeepestFileNesting = 2 * kDeepestListNesting + 2;

}  // namespace

JsonDefaultsStore::JsonDefaultsStore(std::filesystem::path file) : file_(std::move(file)) {
  load();
}

std::filesystem::path JsonDefaultsStore::standardFile() {
  return files::applicationConfigFolder() / "defaults.json";
}

std::optional<DefaultsValue> JsonDefaultsStore::value(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void JsonDefaultsStore::set(std::string_view key, DefaultsValue value) {
  value = withValidText(std::move(value));
  const std::string name = text::decodeUtf8Lossy(key);
  const auto found = values_.find(name);
  if (found != values_.end() && found->second == value && !unsaved_) {
    return;
  }
  values_.insert_or_assign(name, std::move(value));
  persist();
}

void JsonDefaultsStore::remove(std::string_view key) {
  const auto found = values_.find(text::decodeUtf8Lossy(key));
  if (found == values_.end() && !unsaved_) {
    return;
  }
  if (found != values_.end()) {
    values_.erase(found);
  }
  persist();
}

void JsonDefaultsStore::load() {
  const files::ReadResult read = files::readAll(file_);
  if (!read.bytes) {
    // Missing, or a folder on the way is not one: nothing there to lose.
    if (read.error != std::errc::no_such_file_or_directory &&
        read.error != std::errc::not_a_directory) {
      unreadable_ = true;
      qWarning(
          "The settings file %s could not be read (%s); running on defaults until the "
          "next start, without writing it.",
          file_.c_str(), read.error.message().c_str());
    }
    return;
  }
  const auto document = json::parseWithinDepth(*read.bytes, kDeepestFileNesting);
  if (!document.is_object()) {
    setDamagedFileAside();
    return;
  }
  bool damaged = false;
  for (const auto& [key, encoded] : document.items()) {
    if (auto decoded = decodeDefaultsValue(encoded)) {
      values_.insert_or_assign(key, std::move(*decoded));
    } else {
      damaged = true;
    }
  }
  if (damaged) {
    setDamagedFileAside();
  }
}

void JsonDefaultsStore::setDamagedFileAside() {
  if (auto copy = files::setDamagedFileAside(file_)) {
    damagedCopy_ = std::move(*copy);
    damagedLeftValues_ = !values_.empty();
    qWarning("The settings file %s could not be read; it was moved to %s.", file_.c_str(),
             damagedCopy_->c_str());
    // Keep what could be read, in a file that reads back cleanly.
    persist();
    return;
  }
  // Left in place, it is replaced by the next change (writing needs the same folder).
  qWarning("The settings file %s could not be read or moved aside.", file_.c_str());
}

void JsonDefaultsStore::persist() {
  if (unreadable_) {
    return;
  }
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    document[key] = encodeDefaultsValue(value);
  }
  const auto encoded = json::encode(document, json::Layout::pretty);
  std::error_code error;
  if (!encoded.ok()) {
    error = std::make_error_code(std::errc::invalid_argument);
  } else if (!(error = files::createFolders(file_.parent_path()))) {
    error = files::writeAtomically(file_, *encoded.text + "\n", files::kOwnerOnly);
  }
  unsaved_ = static_cast<bool>(error);
  if (unsaved_) {
    qWarning("The settings could not be written to %s: %s", file_.c_str(), error.message().c_str());
  }
}

}  // namespace textorra::platform
