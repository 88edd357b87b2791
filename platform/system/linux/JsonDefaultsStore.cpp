#include "platform/system/linux/JsonDefaultsStore.h"

#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "core/files/Files.h"
#include "core/json/JsonWrite.h"
#include "core/text/Unicode.h"
#include "platform/system/linux/DefaultsJson.h"

namespace textorra::platform {

namespace {

constexpr int kMostDamagedCopies = 1000;

// Renames `from` to `to` unless something stands at `to`.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  // File systems without RENAME_NOREPLACE: link() refuses an existing target as well.
  return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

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
  const auto document = nlohmann::json::parse(*read.bytes, nullptr, false);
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
  const auto folder = file_.parent_path();
  const auto stem = file_.stem().string();
  const auto extension = file_.extension().string();
  for (int number = 1; number <= kMostDamagedCopies; ++number) {
    const std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
    const auto copy = folder / (stem + ".damaged" + suffix + extension);
    if (renameWithoutReplacing(file_, copy)) {
      damagedCopy_ = copy;
      qWarning("The settings file %s could not be read; it was moved to %s.", file_.c_str(),
               copy.c_str());
      // Keep what could be read, in a file that reads back cleanly.
      persist();
      return;
    }
    if (errno != EEXIST) {
      break;
    }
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
    error = files::writeAtomically(file_, *encoded.text + "\n", std::nullopt);
  }
  unsaved_ = static_cast<bool>(error);
  if (unsaved_) {
    qWarning("The settings could not be written to %s: %s", file_.c_str(), error.message().c_str());
  }
}

}  // namespace textorra::platform
