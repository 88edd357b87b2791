#pragma once

// The model behind the editor window: a working copy of the snippet document with the
// list's filter, search text and selection, undo and redo of whole-document snapshots,
// the save state, and the bookkeeping for values kept in the keychain. Every change of
// the document goes through one of its operations, so each is undoable and saved by the
// autosave. One instance per process over the application's store; main thread only.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/editor/EditorDocument.h"
#include "core/editor/EditorSearch.h"
#include "core/editor/GroupFilter.h"
#include "core/editor/ImportCandidate.h"
#include "core/observe/Property.h"
#include "core/store/KeyringAccess.h"
#include "core/store/SnippetStore.h"

namespace textorra {

class EditorModel {
 public:
  static constexpr std::size_t historyLimit = 50;
  // Where edits that could not be saved at quit are kept, next to snippets.json.
  static constexpr std::string_view unsavedFileName = "snippets.unsaved.json";
  // Names the side files the user has not been told of yet, one a line.
  static constexpr std::string_view unsavedNoteFileName = ".snippets.unsaved.note";
  // What a new entry's first id is made from.
  static constexpr std::string_view newEntryTitle = "Neuer Eintrag";

  // Takes the store's current lists as the working copy and follows the store's revision
  // from now on. `store` must outlive the model, and so must `keyring`: given, the values
  // a save writes to the keychain and the values the form shows go through it, off the
  // main thread; without it the store's secret store is called right away.
  explicit EditorModel(SnippetStore& store, KeyringAccess* keyring = nullptr);
  EditorModel(const EditorModel&) = delete;
  EditorModel& operator=(const EditorModel&) = delete;

  // Observed state.
  const EditorDocument& document() const { return document_.get(); }
  const GroupFilter& filter() const { return filter_.get(); }
  // Also with the current value: reduces the selection to the visible entries.
  void setFilter(GroupFilter filter);
  const std::string& query() const { return query_.get(); }
  void setQuery(std::string query) { query_.set(std::move(query)); }
  const std::set<std::string>& selection() const { return selection_.get(); }
  void setSelection(std::set<std::string> selection) { selection_.set(std::move(selection)); }
  const EditorSaveStatus& saveStatus() const { return saveStatus_.get(); }
  bool hasExternalChange() const { return hasExternalChange_.get(); }

  Signal<EditorDocument>& documentChanged() { return document_.changed; }
  Signal<GroupFilter>& filterChanged() { return filter_.changed; }
  Signal<std::string>& queryChanged() { return query_.changed; }
  Signal<std::set<std::string>>& selectionChanged() { return selection_.changed; }
  Signal<EditorSaveStatus>& saveStatusChanged() { return saveStatus_.changed; }
  Signal<bool>& hasExternalChangeChanged() { return hasExternalChange_.changed; }

  // Queries.
  bool isDirty() const { return !(document_.get() == savedDocument_); }
  bool canUndo() const { return !undoStack_.empty(); }
  bool canRedo() const { return !redoStack_.empty(); }
  // The entries the list shows: filter and search applied, in document order.
  std::vector<SnippetRef> visibleSnippets() const;
  // Entries passing `filter`, whatever the search text.
  std::size_t count(const GroupFilter& filter) const;
  const Snippet* snippet(std::string_view id) const { return document_->find(id); }
  std::optional<std::string> groupTitle(const std::optional<std::string>& id) const;
  // Ids among `ids` of entries whose value is kept in the keychain.
  std::set<std::string> keychainIDs(const std::set<std::string>& ids) const;
  // German warnings shown under an entry; empty for an unknown id.
  std::vector<std::string> issues(std::string_view id) const;
  // Whether an entry stored in the file already has the candidate's value (trimmed).
  bool isDuplicate(const ImportCandidate& candidate) const;
  // The same for each of `candidates`, in their order, in one pass over the document.
  std::vector<bool> duplicates(const std::vector<ImportCandidate>& candidates) const;
  // Keychain entries whose value could not be read the last time it was needed: they
  // cannot leave the keychain until a read succeeds.
  const std::set<std::string>& unreadableSecrets() const { return unreadableSecrets_; }
  // Of those, the ones whose read the keychain did not answer in time.
  const std::set<std::string>& lateSecrets() const { return lateSecrets_; }
  // A keychain value's read has ended without filling a value (not there, failed, late).
  Signal<std::string>& secretReadEnded() { return secretReadEnded_; }
  // A save is waiting for the keychain to take its values; the file is not written yet, so
  // the edits still count as unsaved.
  bool isWritingKeychain() const { return keyringSave_.has_value(); }
  // Entries that are not written because their title is blank, in document order: a new
  // entry is left out of the file, a stored one keeps its last saved form there. Each is
  // saved like any other once it has a title.
  std::vector<std::string> heldBackIDs() const;
  // Whether an entry would be held back.
  static bool needsTitle(const Snippet& snippet);

  // Marks, without content, that a quit could write no side file to a folder that lasts
  // (a full disk has room for them): the errno of the failure next to snippets.json follows
  // the name. Left in the first of those folders that takes them.
  static constexpr std::string_view lostEditsMarkPrefix = ".snippets.unsaved.lost-";
  static constexpr std::string_view sessionEditsMarkPrefix = ".snippets.unsaved.in-session-";

  // Where a quit keeps the edits when the folder of snippets.json takes nothing: first the
  // folders that last (the state folder, the home folder), in this order, then the
  // session's folder in memory, which is emptied at logout. Empty paths are skipped.
  struct UnsavedFolders {
    std::vector<std::filesystem::path> lasting;
    std::filesystem::path session;
  };
  // Sets them and reads what earlier quits noted there.
  void setUnsavedFolders(UnsavedFolders folders);

  // Whether an earlier run left a note of side files or a mark of lost edits that a model
  // would read, looked up without a model (which copies every entry). False: a model
  // would have nothing to tell.
  static bool mayHaveUnsavedEditsToTell(const std::filesystem::path& snippetFile,
                                        const UnsavedFolders& unsavedFolders);

  // Where a quit now would keep the unsaved edits, tried with a copy of their size that is
  // removed again: on a disk, only until logout, or nowhere.
  enum class UnsavedKeeping { lasting, untilLogout, nowhere };
  UnsavedKeeping unsavedEditsKeeping() const;

  // Side files with edits that earlier runs could not save and the user has not been told
  // of; empty once told.
  const std::vector<std::filesystem::path>& unsavedEditsFiles() const { return unsavedEdits_; }
  // Why edits of an earlier run were lost, in German, when they were and the user has not
  // been told: nothing could be written, or the copy in memory ended with the session.
  const std::optional<std::string>& lostEditsReason() const { return lostEditsReason_; }
  // Titles of the entries whose edits are not saved: changed, new or deleted ones.
  std::vector<std::string> unsavedTitles() const;
  // The sentence that says where they are; none when there are none.
  std::optional<std::string> unsavedEditsNotice() const;
  // The user has been told: later runs say nothing more of these files.
  void unsavedEditsNoticeTold();
  // The user has read it: this run says nothing more either.
  void dismissUnsavedEditsNotice();
  std::filesystem::path unsavedFileURL() const;

  void undo();
  void redo();

  // Entry and group operations; each is one undo step unless it says otherwise.
  std::string addSnippet();
  // The change cannot alter the id; an unchanged entry records no step.
  void update(std::string_view id, const std::function<void(Snippet&)>& change);
  std::optional<std::string> duplicate(std::string_view id);
  void deleteSnippets(const std::set<std::string>& ids);
  void move(const std::set<std::string>& ids, const std::optional<std::string>& group);
  std::string addGroup(const std::string& title);
  void renameGroup(std::string_view id, const std::string& title);
  void deleteGroup(const std::string& id);
  // Gives up the held-back edits as one step: new entries go, stored ones get their saved
  // form back.
  void discardHeldBack();
  void setProtection(std::string_view id, ProtectionLevel level);
  void setStorage(std::string_view id, SnippetStorage storage);
  std::vector<std::string> importCandidates(const std::vector<ImportCandidate>& candidates,
                                            const std::optional<std::string>& group,
                                            const std::optional<std::string>& newGroupTitle);

  // Saving and outside changes. With a keyring, a save that has keychain values to write
  // or remove hands them to it and writes the file once it took them all; a save asked for
  // meanwhile follows that one.
  void save();
  // Saves; after a clean save removes the keychain values no entry uses any more and
  // forgets the history. New entries that are still completely empty go first, without a
  // step.
  void finishEditing();
  // Removes, without an undo step, the new entries that are still completely empty: no
  // title, value, keywords or hint.
  void dropEmptyNewEntries();
  enum class QuitOutcome {
    saved,          // nothing was left unsaved
    keptAside,      // unsaved edits went to a side file that lasts (without keychain values)
    keptInSession,  // they went to the session's folder, as no folder that lasts took them
    lost,           // unsaved edits could not be written anywhere
  };
  // At quit: finishEditing(), then, when edits are still unsaved, writes them to the side
  // file so that nothing is lost silently (numbered "snippets.unsaved-2.json", … when an
  // earlier run's file is still there), next to snippets.json or in the first of the
  // unsaved folders that takes it, and notes it for the next run to tell; what could not
  // be written to a folder that lasts is marked for the next run as well.
  QuitOutcome finishEditingBeforeQuit();
  void storeDidReload();
  void reloadFromStore();
  void loadSecretIfNeeded(std::string_view id);

 private:
  enum class SecretRead { notNeeded, loaded, missing, failed };
  // Whether the keychain's answer may come later (the window's saves) or is waited for
  // within the keyring's bound (the end of the run, when nothing would take it later).
  enum class KeyringWait { answerLater, bounded };
  enum class KeychainOutcome { done, removalRefused, writeRefused };
  struct KeychainChanges {
    std::vector<std::string> removals;                        // cleared values
    std::vector<std::pair<std::string, std::string>> writes;  // id, value, in order
    bool empty() const { return removals.empty() && writes.empty(); }
  };
  using Change = std::function<void(EditorDocument&)>;

  void mutate(std::optional<std::string> key, const Change& change);
  void tidyFilterAndSelection();
  void refreshSaveStatus();
  // The entry `id` as last saved, ungrouped when `groups` lack its group; null when it was
  // never saved.
  SnippetRef savedForm(std::string_view id, const std::vector<SnippetGroup>& groups) const;
  // What a save writes: the working copy without the held-back edits.
  EditorDocument writableDocument() const;
  bool hasWritableChanges() const;
  // The unsaved copy's bytes, without keychain values; none when they cannot be encoded.
  std::optional<std::string> unsavedBytes() const;
  // The folder of snippets.json, then the lasting unsaved folders, without repeats.
  std::vector<std::filesystem::path> lastingUnsavedFolders() const;
  void readUnsavedNote(const std::filesystem::path& folder);
  void readLostEditsMarks();
  static void noteUnsavedFile(const std::filesystem::path& file);
  // Writes the unsaved copy into `folder`, beside what earlier runs left there; where it
  // went, or the error.
  static std::error_code writeSideFile(const std::filesystem::path& folder,
                                       const std::string& bytes, std::filesystem::path& written);
  // Leaves the empty mark `prefix` + the error's number in the first lasting folder that takes it.
  void markForNextStart(std::string_view prefix, const std::error_code& error) const;
  void reduceSelectionTo(const std::vector<SnippetRef>& snippets);
  SecretRead loadSecret(std::string_view id);
  // Before a value leaves the keychain: loads it and queues its item for deletion. False
  // when the value could not be read, so it must stay where it is.
  bool releaseSecret(std::string_view id);
  // A new entry id from `text`, unique among the entries (except `except`) and never one
  // whose keychain item may still exist.
  std::string newSnippetID(std::string_view text, std::string_view except = {},
                           const std::set<std::string>& alsoTaken = {}) const;
  // Deletes the queued keychain items that neither the working copy nor the saved state uses.
  void deleteUnusedSecrets(KeyringWait wait = KeyringWait::answerLater);
  bool removeClearedSecrets(const EditorDocument& writable);
  void save(KeyringWait wait);
  void finishEditing(KeyringWait wait);
  // The part of finishEditing() that follows a save that went through.
  void finishAfterSave(KeyringWait wait);
  // What a save through the keyring hands it: the cleared values to remove, then the values
  // that differ from the saved state's, in document order.
  KeychainChanges keychainChanges(const EditorDocument& writable) const;
  // Runs on the keyring's executor.
  static KeychainOutcome applyKeychainChanges(SecretStore& secrets, const KeychainChanges& changes);
  void keychainChangesApplied(const EditorDocument& writable, const KeychainChanges& changes,
                              std::optional<KeychainOutcome> outcome);
  // Writes `writable` through the store, its keychain values left out when `withoutSecrets`.
  void writeDocument(const EditorDocument& writable, bool withoutSecrets);
  void cancelKeychainSave();
  void secretArrived(const std::string& id, std::optional<KeychainRead> read);
  // Takes a read's result into the working copy, the saved state and the history.
  SecretRead takeSecret(const std::string& id, KeychainRead read);

  Property<EditorDocument> document_;
  Property<GroupFilter> filter_;
  Property<std::string> query_;
  Property<std::set<std::string>> selection_;
  Property<EditorSaveStatus> saveStatus_;
  Property<bool> hasExternalChange_{false};

  SnippetStore& store_;
  EditorDocument savedDocument_;
  std::deque<EditorDocument> undoStack_;
  std::vector<EditorDocument> redoStack_;
  std::optional<std::string> lastChangeKey_;
  std::set<std::string> secretsToDelete_;
  std::set<std::string> freshIDs_;
  // Keychain entries deleted while their value could not be read: their items stay, so
  // their ids are not handed out again.
  std::set<std::string> keptSecretIDs_;
  // Keychain entries whose value the working copy has held (read or typed): an empty value
  // there was cleared by the user, not left unread.
  std::set<std::string> knownSecretIDs_;
  std::set<std::string> unreadableSecrets_;
  std::vector<std::filesystem::path> unsavedEdits_;
  std::optional<std::string> lostEditsReason_;
  UnsavedFolders unsavedFolders_;
  bool saving_ = false;
  KeyringAccess* keyring_ = nullptr;
  // The keychain work of a save under way, and what follows it.
  std::optional<PendingCompletion> keyringSave_;
  bool saveAgain_ = false;
  bool finishAfterSave_ = false;
  std::map<std::string, PendingCompletion, std::less<>> secretReads_;
  std::set<std::string> lateSecrets_;
  Signal<std::string> secretReadEnded_;
  PendingCompletion secretRemovals_;
  bool removingSecrets_ = false;
  mutable EditorSearch search_;
  Connection revisionConnection_;
};

}  // namespace textorra
