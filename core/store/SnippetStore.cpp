#include "core/store/SnippetStore.h"

#include <algorithm>
#include <ctime>
#include <system_error>
#include <utility>

#include "core/files/Files.h"
#include "core/store/KeychainError.h"
#include "core/store/SampleSnippets.h"

namespace textorra {
namespace fs = std::filesystem;

namespace {

void throwIfFailed(const std::error_code& error, const char* what) {
  if (error) {
    throw SnippetWriteError(error, what);
  }
}

}  // namespace

SnippetStore::SnippetStore(fs::path fileURL, std::unique_ptr<SecretStore> secrets,
                           FileWatcher& watcher, Scheduler& scheduler)
    : fileURL_(std::move(fileURL)),
      secrets_(std::move(secrets)),
      watcher_(watcher),
      scheduler_(scheduler) {}

SnippetStore::~SnippetStore() {
  stopWatching();
}

fs::path SnippetStore::defaultURL() {
  return files::applicationDataFolder() / "snippets.json";
}

fs::path SnippetStore::backupURL() const {
  return fileURL_.parent_path() / "snippets.v1-backup.json";
}

std::error_code SnippetStore::writeSample(const fs::path& fileURL) {
  if (auto error = files::createFolders(fileURL.parent_path())) {
    return error;
  }
  // Never replaces a file that appeared since the store looked: then that file is loaded.
  const std::error_code error =
      files::createExclusively(fileURL, SampleSnippets::json, files::kOwnerOnly);
  if (error == std::errc::file_exists) {
    return {};
  }
  return error;
}

SnippetStore::FileContents SnippetStore::readFile(const fs::path& fileURL, bool removeTemporaries) {
  if (removeTemporaries) {
    // Each is a full copy of the user's snippets; this process has not saved yet, so none
    // of them is in use.
    files::removeStaleTemporaries(fileURL);
  }
  FileContents contents;
  std::error_code statusError;
  if (fs::status(fileURL, statusError).type() == fs::file_type::not_found) {
    if (const std::error_code error = writeSample(fileURL)) {
      contents.readError = SnippetFileError("Beispieldatei konnte nicht angelegt werden: " +
                                            files::failureReason(error));
      return contents;
    }
  }
  // Before reading: a change made while reading then shows as a different stamp later.
  contents.stamp = FileStamp::of(fileURL);
  ::timespec_get(&contents.readAt, TIME_UTC);
  files::ReadResult read = files::readAll(fileURL);
  if (!read.bytes) {
    contents.readError = SnippetFileError("snippets.json konnte nicht gelesen werden: " +
                                          files::failureReason(read.error));
    return contents;
  }
  contents.bytes = std::move(*read.bytes);
  return contents;
}

void SnippetStore::parse(FileContents& contents) {
  if (contents.readError || contents.parsed || contents.parseError) {
    return;
  }
  try {
    contents.parsed = SnippetParser::parse(contents.bytes);
  } catch (const SnippetFileError& error) {
    contents.parseError = error;
  }
}

void SnippetStore::load() {
  if (lastReadStamp_ && !lastError_.get()) {
    if (const auto stamp = FileStamp::of(fileURL_); stamp && *stamp == *lastReadStamp_) {
      lastWritten_.reset();
      return;
    }
  }
  publish(readFile(fileURL_, !std::exchange(removedStaleTemporaries_, true)));
}

void SnippetStore::loadInBackground(Executor& executor, std::function<void()> loaded) {
  const bool removeTemporaries = !std::exchange(removedStaleTemporaries_, true);
  loadingInBackground_ = true;
  std::weak_ptr<SnippetStore*> weak = self_;
  executor.execute([weak, fileURL = fileURL_, removeTemporaries, &scheduler = scheduler_,
                    loaded = std::move(loaded)] {
    auto contents = std::make_shared<FileContents>(readFile(fileURL, removeTemporaries));
    parse(*contents);
    scheduler.post([weak, contents, loaded] {
      if (auto store = weak.lock()) {
        SnippetStore& self = **store;
        self.loadingInBackground_ = false;
        if (contents->parsed) {
          // Made on the loading thread, the entries would keep that thread's heap, which the
          // parse left full of holes, for the whole run: copied here, all of it goes back.
          contents->parsed->snippets = std::vector<Snippet>(contents->parsed->snippets);
        }
        self.publish(std::move(*contents));
        if (std::exchange(self.reloadAfterBackgroundLoad_, false)) {
          self.reload();
        }
        loaded();
      }
    });
  });
}

void SnippetStore::publish(FileContents contents) {
  if (contents.readError) {
    lastReadStamp_.reset();
    lastError_.set(std::move(*contents.readError));
    return;
  }
  const ContentFingerprint fingerprint = ContentFingerprint::of(contents.bytes);
  const bool ownEcho = lastWritten_ == fingerprint;
  lastWritten_.reset();
  if (ownEcho) {
    rememberStamp(contents);
    return;
  }
  // Other files in the folder (the usage file after every insertion) wake the folder's
  // watch too; an unchanged file is not parsed and published again.
  if (lastLoaded_ == fingerprint && !lastError_.get()) {
    rememberStamp(contents);
    return;
  }

  loadCount_.set(loadCount_.get() + 1);
  parse(contents);
  if (contents.parseError) {
    // The last good lists stay published, so the picker keeps working.
    lastReadStamp_.reset();
    lastError_.set(std::move(*contents.parseError));
    return;
  }
  ParsedSnippets& parsed = *contents.parsed;
  lastLoaded_ = fingerprint;
  rememberStamp(contents);
  snippets_.set(std::move(parsed.snippets));
  groups_.set(std::move(parsed.groups));
  version_.set(parsed.version);
  warnings_.set(std::move(parsed.warnings));
  lastError_.set(std::nullopt);
  revision_.set(revision_.get() + 1);
}

void SnippetStore::rememberStamp(const FileContents& contents) {
  if (contents.stamp && contents.stamp->settledAt(contents.readAt)) {
    lastReadStamp_ = contents.stamp;
  } else {
    lastReadStamp_.reset();
  }
}

SnippetStore::CheckedSave SnippetStore::checkedSave(const SnippetDocument& document) const {
  if (lastError_.get()) {
    throw SnippetSaveError::fileHasErrors();
  }
  if (!warnings_.get().empty()) {
    throw SnippetSaveError::fileHasWarnings();
  }
  files::ReadResult onDisk = files::readAll(fileURL_);
  if (onDisk.bytes) {
    if (lastLoaded_ != ContentFingerprint::of(*onDisk.bytes)) {
      throw SnippetSaveError::fileChangedOnDisk();
    }
  } else if (onDisk.error != std::errc::no_such_file_or_directory && lastLoaded_) {
    throw SnippetSaveError::fileChangedOnDisk();
  }

  // Keychain values are never written to the file, so emptying them first does not change
  // the bytes; it only lets the check below run before anything is stored anywhere.
  SnippetDocument stored = document;
  for (Snippet& snippet : stored.snippets) {
    if (snippet.storage == SnippetStorage::keychain) {
      snippet.value.clear();
    }
  }
  std::string bytes = stored.encoded();
  // A document the parser would not read back cleanly would lose entries on the next load.
  try {
    const ParsedSnippets reread = SnippetParser::parse(bytes);
    if (!reread.warnings.empty()) {
      throw SnippetSaveError::documentInvalid(reread.warnings.front());
    }
  } catch (const SnippetFileError& error) {
    throw SnippetSaveError::documentInvalid(error.message);
  }
  return CheckedSave{std::move(onDisk.bytes), std::move(stored), std::move(bytes)};
}

void SnippetStore::checkSave(const SnippetDocument& document) const {
  checkedSave(document);
}

void SnippetStore::save(const SnippetDocument& document) {
  CheckedSave checked = checkedSave(document);

  for (const Snippet& snippet : document.snippets) {
    if (snippet.storage == SnippetStorage::keychain && !snippet.value.empty()) {
      secrets_->write(snippet.value, snippet.id);
    }
  }

  if (version_.get() <= 1 && checked.onDisk) {
    // Created exclusively: an existing backup is never replaced.
    const std::error_code error =
        files::createExclusively(backupURL(), *checked.onDisk, files::kOwnerOnly);
    if (error != std::errc::file_exists) {
      throwIfFailed(error, "Sicherungskopie konnte nicht angelegt werden");
    }
  }

  throwIfFailed(files::createFolders(fileURL_.parent_path()),
                "Ordner für snippets.json konnte nicht angelegt werden");
  // The reload after the write reads the file again and takes its new stamp.
  lastReadStamp_.reset();
  // Owner-only before the new file becomes visible under its name.
  throwIfFailed(files::writeAtomically(fileURL_, checked.bytes, files::kOwnerOnly),
                "snippets.json konnte nicht geschrieben werden");
  lastWritten_ = lastLoaded_ = ContentFingerprint::of(checked.bytes);

  snippets_.set(std::move(checked.stored.snippets));
  groups_.set(std::move(checked.stored.groups));
  version_.set(SnippetDocument::currentVersion);
  lastError_.set(std::nullopt);
  revision_.set(revision_.get() + 1);
}

std::string SnippetStore::resolvedValue(const Snippet& snippet) {
  if (snippet.storage == SnippetStorage::file) {
    return snippet.value;
  }
  KeychainRead secret = secrets_->lookup(snippet.id);
  switch (secret.result) {
    case KeychainRead::Result::found:
      return std::move(secret.value);
    case KeychainRead::Result::missing:
      break;
    case KeychainRead::Result::failed:
      // "Missing" would send the user looking for a value that is there.
      throw SnippetValueError::unreadableSecret(snippet.id, snippet.title);
  }
  throw SnippetValueError::missingSecret(snippet.id, snippet.title);
}

int SnippetStore::moveToKeychain(const std::set<std::string, std::less<>>& ids) {
  std::vector<Snippet> changed = snippets_.get();
  int count = 0;
  for (Snippet& snippet : changed) {
    if (snippet.storage != SnippetStorage::file || !ids.contains(snippet.id)) {
      continue;
    }
    secrets_->write(snippet.value, snippet.id);
    snippet.value.clear();
    snippet.storage = SnippetStorage::keychain;
    ++count;
  }
  if (count > 0) {
    save(SnippetDocument{groups_.get(), std::move(changed)});
  }
  return count;
}

void SnippetStore::moveToFile(std::string_view id) {
  std::vector<Snippet> changed = snippets_.get();
  const auto moved = std::find_if(changed.begin(), changed.end(),
                                  [id](const Snippet& snippet) { return snippet.id == id; });
  if (moved == changed.end() || moved->storage == SnippetStorage::file) {
    return;
  }
  KeychainRead secret = secrets_->lookup(moved->id);
  switch (secret.result) {
    case KeychainRead::Result::found:
      break;
    case KeychainRead::Result::missing:
      throw SnippetValueError::missingSecret(moved->id, moved->title);
    case KeychainRead::Result::failed:
      // The value may well be there; moving on would leave the entry without one.
      throw KeychainError(secret.status.code, secret.status.message);
  }
  const std::string movedID = moved->id;
  moved->value = std::move(secret.value);
  moved->storage = SnippetStorage::file;
  save(SnippetDocument{groups_.get(), std::move(changed)});
  // Only now: a refused or failed save leaves the value where it was.
  secrets_->remove(movedID);
}

}  // namespace textorra
