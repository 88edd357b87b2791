#pragma once

// The user's snippet file: written as a sample on the first start, loaded through the
// tolerant parser, watched for outside changes and saved from the editor without ever
// overwriting content the store has not seen. Keychain values go to the secret store,
// never into the file. Belongs to the main thread; only the first load's reading and
// parsing may run elsewhere (loadInBackground).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/observe/Property.h"
#include "core/seams/Executor.h"
#include "core/seams/FileWatcher.h"
#include "core/seams/Scheduler.h"
#include "core/snippets/Snippet.h"
#include "core/snippets/SnippetParser.h"
#include "core/store/SecretStore.h"
#include "core/store/SnippetStoreErrors.h"
#include "core/store/SnippetStoreFileState.h"

namespace textorra {

class SnippetStore {
 public:
  // Delay between the last file event of a burst and the reload.
  static constexpr double reloadDelaySeconds = 0.15;

  // Reads nothing yet. `watcher` and `scheduler` must outlive the store.
  SnippetStore(std::filesystem::path fileURL, std::unique_ptr<SecretStore> secrets,
               FileWatcher& watcher, Scheduler& scheduler);
  SnippetStore(const SnippetStore&) = delete;
  SnippetStore& operator=(const SnippetStore&) = delete;
  ~SnippetStore();

  // $XDG_DATA_HOME/Textorra/snippets.json. Throws files::NoHomeFolderError when the
  // environment names no home for it.
  static std::filesystem::path defaultURL();
  std::filesystem::path backupURL() const;
  const std::filesystem::path& fileURL() const { return fileURL_; }
  SecretStore& secrets() { return *secrets_; }

  // Writes the sample on the first start, then reads and parses the file. Never throws:
  // a failure lands in lastError() and the published lists stay as they were. The first
  // load also removes the temporary files of saves that a killed process left behind. A
  // file whose status has not changed since a read it had long settled for is not read.
  void load();
  // As load(), with the reading and parsing on `executor`: a large file then does not hold
  // up the start. Publishes on the main thread through the store's scheduler and calls
  // `loaded` right after; neither happens once the store is gone. A reload that falls due
  // meanwhile (start watching first) runs right after the publishing, so a change made
  // while the file was being read is not missed.
  void loadInBackground(Executor& executor, std::function<void()> loaded);

  // Saves the whole document. Throws SnippetSaveError when it refuses (nothing changed
  // then), KeychainError from the secret store, SnippetEncodingError, or SnippetWriteError
  // (a std::system_error) from the file system.
  void save(const SnippetDocument& document);
  // Throws the SnippetSaveError that save() would throw for `document`, before anything is
  // written anywhere: lets a caller that writes the keychain values itself refuse first.
  void checkSave(const SnippetDocument& document) const;

  // A file entry's value, or a keychain entry's value from the secret store. Throws
  // SnippetValueError when the secret store has none or could not be read.
  std::string resolvedValue(const Snippet& snippet);

  // Moves the values of the named file entries into the secret store and saves; returns
  // how many moved (0: nothing saved).
  int moveToKeychain(const std::set<std::string, std::less<>>& ids);
  // Moves a keychain entry's value back into the file: saves first, and removes the value
  // from the secret store only once the save went through. Nothing happens for an unknown
  // id or an entry kept in the file. Throws SnippetValueError when the secret store has no
  // value, KeychainError when it could not be asked, or what save() throws.
  void moveToFile(std::string_view id);

  // Reloads 0.15 s after the last event on the file or its folder.
  void startWatching();
  void stopWatching();

  // Published state.
  const std::vector<Snippet>& snippets() const { return snippets_.get(); }
  const std::vector<SnippetGroup>& groups() const { return groups_.get(); }
  std::int64_t version() const { return version_.get(); }
  const std::vector<std::string>& warnings() const { return warnings_.get(); }
  const std::optional<SnippetFileError>& lastError() const { return lastError_.get(); }
  std::int64_t revision() const { return revision_.get(); }
  // Loads that reached the parser: neither the echo of the store's own save nor a file
  // found unchanged counts.
  std::int64_t loadCount() const { return loadCount_.get(); }
  SnippetDocument document() const { return SnippetDocument{groups(), snippets()}; }

  // Notified only when a value really changes; revision changes on every success.
  Signal<std::vector<Snippet>>& snippetsChanged() { return snippets_.changed; }
  Signal<std::vector<SnippetGroup>>& groupsChanged() { return groups_.changed; }
  Signal<std::int64_t>& versionChanged() { return version_.changed; }
  Signal<std::vector<std::string>>& warningsChanged() { return warnings_.changed; }
  Signal<std::optional<SnippetFileError>>& lastErrorChanged() { return lastError_.changed; }
  Signal<std::int64_t>& revisionChanged() { return revision_.changed; }
  Signal<std::int64_t>& loadCountChanged() { return loadCount_.changed; }

 private:
  // What one read of the file found. Made without touching the store, so on any thread.
  struct FileContents {
    std::optional<SnippetFileError> readError;
    std::string bytes;
    // The file's status just before it was read, and when that was.
    std::optional<FileStamp> stamp;
    std::timespec readAt{};
    // Filled ahead by loadInBackground; load() parses only what it is going to publish.
    std::optional<ParsedSnippets> parsed;
    std::optional<SnippetFileError> parseError;
  };
  // What a save writes, once every refusal has been checked.
  struct CheckedSave {
    std::optional<std::string> onDisk;
    SnippetDocument stored;  // keychain values emptied
    std::string bytes;
  };
  CheckedSave checkedSave(const SnippetDocument& document) const;
  static FileContents readFile(const std::filesystem::path& fileURL, bool removeTemporaries);
  static void parse(FileContents& contents);
  void publish(FileContents contents);
  // Remembers the status of a file whose content the store has seen, if it can be trusted.
  void rememberStamp(const FileContents& contents);
  static std::error_code writeSample(const std::filesystem::path& fileURL);
  void scheduleReload();
  void reload();
  void armFileSource();

  Property<std::vector<Snippet>> snippets_;
  Property<std::vector<SnippetGroup>> groups_;
  Property<std::int64_t> version_{SnippetDocument::currentVersion};
  Property<std::vector<std::string>> warnings_;
  Property<std::optional<SnippetFileError>> lastError_;
  const std::filesystem::path fileURL_;
  const std::unique_ptr<SecretStore> secrets_;
  Property<std::int64_t> loadCount_{0};
  Property<std::int64_t> revision_{0};
  // The store's own last write, until the next load has read the file. Fingerprints, not
  // the bytes: a large file is not kept twice for a comparison.
  std::optional<ContentFingerprint> lastWritten_;
  // What the file held when last loaded or written: a save refuses when it differs.
  std::optional<ContentFingerprint> lastLoaded_;
  // The file's status when it was last read and held what lastLoaded_ describes. While it
  // stays the same, a reload has nothing to read (the usage file's writes wake the folder's
  // watch after every insertion).
  std::optional<FileStamp> lastReadStamp_;
  bool removedStaleTemporaries_ = false;
  // The first load is being read elsewhere; a reload due meanwhile waits for it.
  bool loadingInBackground_ = false;
  bool reloadAfterBackgroundLoad_ = false;

  FileWatcher& watcher_;
  Scheduler& scheduler_;
  std::unique_ptr<WatchHandle> directorySource_;
  std::unique_ptr<WatchHandle> fileSource_;
  ScheduledWork pendingReload_;
  // Watch callbacks and the delayed reload hold this weakly, so they do nothing once the
  // store is gone.
  std::shared_ptr<SnippetStore*> self_ = std::make_shared<SnippetStore*>(this);
};

}  // namespace textorra
