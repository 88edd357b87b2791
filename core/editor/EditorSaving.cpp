// Saving through the store, ending an editing run, outside changes of the file, and the
// values kept in the keychain.

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/store/KeychainError.h"
#include "core/text/Unicode.h"

namespace textorra {

namespace {

constexpr std::string_view externalChangeMessage =
    "snippets.json wurde außerhalb geändert. Erst neu laden.";
constexpr std::string_view clearedSecretMessage =
    "Ein geleerter Wert konnte nicht aus dem Schlüsselbund entfernt werden.";
constexpr std::string_view keychainSaveMessage =
    "Der Schlüsselbund hat den Wert nicht angenommen – ist er gesperrt? Deine Änderungen "
    "bleiben hier erhalten.";

}  // namespace

void EditorModel::save() {
  save(KeyringWait::answerLater);
}

void EditorModel::save(KeyringWait wait) {
  if (hasExternalChange_.get()) {
    saveStatus_.set(EditorSaveStatus::failed(std::string(externalChangeMessage)));
    return;
  }
  if (keyringSave_) {
    if (wait == KeyringWait::answerLater) {
      // The file is written once the keychain took the values; this save follows then.
      saveAgain_ = true;
      return;
    }
    cancelKeychainSave();  // the end of the run saves in its place and waits for it
  }
  // Entries without a title are left out; they never stop the others from being saved.
  const EditorDocument writable = writableDocument();
  if (writable == savedDocument_) {
    saveStatus_.set(EditorSaveStatus::saved());
    return;
  }
  if (keyring_ == nullptr) {
    if (!removeClearedSecrets(writable)) {
      saveStatus_.set(EditorSaveStatus::failed(std::string(clearedSecretMessage)));
      return;
    }
    writeDocument(writable, false);
    return;
  }
  // The store's refusals come before anything is stored anywhere.
  try {
    store_.checkSave(writable.toSnippetDocument());
  } catch (const SnippetSaveError& error) {
    saveStatus_.set(EditorSaveStatus::failed(error.userMessage()));
    return;
  } catch (const std::exception& error) {
    saveStatus_.set(EditorSaveStatus::failed(error.what()));
    return;
  }
  KeychainChanges changes = keychainChanges(writable);
  if (changes.empty()) {
    writeDocument(writable, true);
    return;
  }
  const auto work = [&secrets = store_.secrets(), changes](KeychainBackend&) {
    // The store's secret store keeps nothing of its own between calls, so the keyring's
    // executor may use it.
    return applyKeychainChanges(secrets, changes);
  };
  if (wait == KeyringWait::bounded) {
    keychainChangesApplied(writable, changes, keyring_->askAndWait(work));
    return;
  }
  keyringSave_ =
      keyring_->ask(work, [this, writable, changes](std::optional<KeychainOutcome> outcome) {
        // Taken out first: the handle belongs to the run that has just ended.
        const std::optional<PendingCompletion> done = std::exchange(keyringSave_, std::nullopt);
        keychainChangesApplied(writable, changes, outcome);
        if (std::exchange(saveAgain_, false) &&
            saveStatus_.get().kind != EditorSaveStatus::Kind::failed) {
          save();
        }
        if (finishAfterSave_ && !keyringSave_) {
          finishAfterSave_ = false;
          finishAfterSave(KeyringWait::answerLater);
        }
      });
}

EditorModel::KeychainChanges EditorModel::keychainChanges(const EditorDocument& writable) const {
  KeychainChanges changes;
  for (const SnippetRef& snippet : writable.snippets) {
    if (snippet->storage != SnippetStorage::keychain) {
      continue;
    }
    if (snippet->value.empty()) {
      // The store writes only non-empty keychain values, so a value the user cleared would
      // come back from the keychain on the next load unless its item goes first.
      if (knownSecretIDs_.contains(snippet->id)) {
        changes.removals.push_back(snippet->id);
      }
      continue;
    }
    // A value the keychain already holds (read from it, or written by the last save) is
    // not written again.
    const int saved = savedDocument_.indexOf(snippet->id);
    if (saved >= 0) {
      const Snippet& before = *savedDocument_.snippets[static_cast<std::size_t>(saved)];
      if (before.storage == SnippetStorage::keychain && before.value == snippet->value) {
        continue;
      }
    }
    changes.writes.emplace_back(snippet->id, snippet->value);
  }
  return changes;
}

EditorModel::KeychainOutcome EditorModel::applyKeychainChanges(SecretStore& secrets,
                                                               const KeychainChanges& changes) {
  for (const std::string& id : changes.removals) {
    if (!secrets.remove(id)) {
      return KeychainOutcome::removalRefused;
    }
  }
  // In order; a refusal ends the save, and the values written before it stay.
  for (const auto& [id, value] : changes.writes) {
    try {
      secrets.write(value, id);
    } catch (const std::exception&) {
      return KeychainOutcome::writeRefused;
    }
  }
  return KeychainOutcome::done;
}

void EditorModel::keychainChangesApplied(const EditorDocument& writable,
                                         const KeychainChanges& changes,
                                         std::optional<KeychainOutcome> outcome) {
  if (!outcome) {
    saveStatus_.set(EditorSaveStatus::failed(std::string(KeyringAccess::noAnswer)));
    return;
  }
  switch (*outcome) {
    case KeychainOutcome::removalRefused:
      saveStatus_.set(EditorSaveStatus::failed(std::string(clearedSecretMessage)));
      return;
    case KeychainOutcome::writeRefused:
      // The keyring's own words are not the user's language.
      saveStatus_.set(EditorSaveStatus::failed(std::string(keychainSaveMessage)));
      return;
    case KeychainOutcome::done:
      break;
  }
  for (const std::string& id : changes.removals) {
    knownSecretIDs_.erase(id);
  }
  if (hasExternalChange_.get()) {
    // The file changed while the keychain was busy: it is not written over.
    saveStatus_.set(EditorSaveStatus::failed(std::string(externalChangeMessage)));
    return;
  }
  writeDocument(writable, true);
}

void EditorModel::writeDocument(const EditorDocument& writable, bool withoutSecrets) {
  SnippetDocument document = writable.toSnippetDocument();
  if (withoutSecrets) {
    for (Snippet& snippet : document.snippets) {
      if (snippet.storage == SnippetStorage::keychain) {
        snippet.value.clear();
      }
    }
  }
  saving_ = true;
  try {
    store_.save(document);
  } catch (const SnippetSaveError& error) {
    saving_ = false;
    saveStatus_.set(EditorSaveStatus::failed(error.userMessage()));
    return;
  } catch (const KeychainError&) {
    // The keyring's own words are not the user's language.
    saving_ = false;
    saveStatus_.set(EditorSaveStatus::failed(std::string(keychainSaveMessage)));
    return;
  } catch (const std::exception& error) {
    saving_ = false;
    saveStatus_.set(EditorSaveStatus::failed(error.what()));
    return;
  }
  saving_ = false;
  savedDocument_ = writable;
  // A new entry that was left out is still new: its id goes on following its title.
  std::erase_if(freshIDs_, [&](const std::string& id) { return writable.indexOf(id) >= 0; });
  for (const SnippetRef& snippet : writable.snippets) {
    if (snippet->storage == SnippetStorage::keychain && !snippet->value.empty()) {
      knownSecretIDs_.insert(snippet->id);
    }
  }
  saveStatus_.set(EditorSaveStatus::saved());
}

void EditorModel::cancelKeychainSave() {
  // Values already handed over still land in the keychain; only the file is not written.
  keyringSave_.reset();
  saveAgain_ = false;
  finishAfterSave_ = false;
}

// The store writes only non-empty keychain values, so a value the user cleared would come
// back from the keychain on the next load unless its item goes first.
bool EditorModel::removeClearedSecrets(const EditorDocument& writable) {
  std::vector<std::string> cleared;
  for (const SnippetRef& snippet : writable.snippets) {
    if (snippet->storage == SnippetStorage::keychain && snippet->value.empty() &&
        knownSecretIDs_.contains(snippet->id)) {
      cleared.push_back(snippet->id);
    }
  }
  for (const std::string& id : cleared) {
    if (!store_.secrets().remove(id)) {
      return false;
    }
    knownSecretIDs_.erase(id);
  }
  return true;
}

void EditorModel::finishEditing() {
  finishEditing(KeyringWait::answerLater);
}

void EditorModel::finishEditing(KeyringWait wait) {
  dropEmptyNewEntries();
  save(wait);
  if (keyringSave_) {
    finishAfterSave_ = true;  // once the keychain took the values and the file is written
    return;
  }
  finishAfterSave(wait);
}

void EditorModel::finishAfterSave(KeyringWait wait) {
  if (saveStatus_.get() != EditorSaveStatus::saved() || hasWritableChanges()) {
    return;
  }
  deleteUnusedSecrets(wait);
  // Entries still waiting for a title keep their history, so their steps can be undone.
  if (isDirty()) {
    return;
  }
  undoStack_.clear();
  redoStack_.clear();
  lastChangeKey_.reset();
}

void EditorModel::dropEmptyNewEntries() {
  // New means not in the file: the history holds earlier forms of a new entry under the
  // ids it had before its title changed, so the id alone would not find them.
  const auto isEmptyNew = [this](const SnippetRef& snippet) {
    return needsTitle(*snippet) && text::trimWhitespace(snippet->value).empty() &&
           snippet->tags.empty() && text::trimWhitespace(snippet->hint.value_or("")).empty() &&
           savedDocument_.indexOf(snippet->id) < 0;
  };
  const auto drop = [&](EditorDocument& document) { std::erase_if(document.snippets, isEmptyNew); };
  if (std::any_of(document_->snippets.begin(), document_->snippets.end(), isEmptyNew)) {
    for (const SnippetRef& snippet : document_->snippets) {
      if (isEmptyNew(snippet)) {
        freshIDs_.erase(snippet->id);
      }
    }
    document_.edit(drop);
    reduceSelectionTo(document_->snippets);
    refreshSaveStatus();
  }
  // Also out of the history: no undo or redo brings back an entry that held nothing.
  for (EditorDocument& snapshot : undoStack_) {
    drop(snapshot);
  }
  for (EditorDocument& snapshot : redoStack_) {
    drop(snapshot);
  }
}

void EditorModel::deleteUnusedSecrets(KeyringWait wait) {
  std::set<std::string> used;
  const EditorDocument& working = document_.get();
  for (const EditorDocument* document : {&working, &std::as_const(savedDocument_)}) {
    for (const SnippetRef& snippet : document->snippets) {
      if (snippet->storage == SnippetStorage::keychain) {
        used.insert(snippet->id);
      }
    }
  }
  if (keyring_ == nullptr) {
    // A removal the keyring refused stays queued for the next chance.
    std::erase_if(secretsToDelete_, [&](const std::string& id) {
      return used.contains(id) || store_.secrets().remove(id);
    });
    return;
  }
  std::erase_if(secretsToDelete_, [&](const std::string& id) { return used.contains(id); });
  if (secretsToDelete_.empty() || (removingSecrets_ && wait == KeyringWait::answerLater)) {
    return;  // the removals under way leave the rest for the next chance
  }
  const auto work = [&secrets = store_.secrets(),
                     ids = secretsToDelete_](KeychainBackend&) -> std::set<std::string> {
    std::set<std::string> removed;
    for (const std::string& id : ids) {
      if (secrets.remove(id)) {
        removed.insert(id);
      }
    }
    return removed;
  };
  // Ids stay queued until their item is gone, so no new entry takes one meanwhile.
  const auto removed = [this](const std::optional<std::set<std::string>>& ids) {
    if (ids) {
      std::erase_if(secretsToDelete_, [&](const std::string& id) { return ids->contains(id); });
    }
  };
  if (wait == KeyringWait::bounded) {
    removed(keyring_->askAndWait(work));
    return;
  }
  removingSecrets_ = true;
  secretRemovals_ = keyring_->ask(work, [this, removed](std::optional<std::set<std::string>> ids) {
    const PendingCompletion done = std::move(secretRemovals_);
    removingSecrets_ = false;
    removed(ids);
  });
}

void EditorModel::storeDidReload() {
  if (equalWithoutSecrets(savedDocument_, store_.groups(), store_.snippets())) {
    return;
  }
  // New entries waiting for a title are not in the file: they stay on top of its new
  // contents. Any other local edit, a stored entry's cleared title too, is a conflict.
  std::vector<SnippetRef> waiting;
  for (const SnippetRef& snippet : document_->snippets) {
    if (needsTitle(*snippet)) {
      if (savedDocument_.indexOf(snippet->id) >= 0) {
        hasExternalChange_.set(true);
        return;
      }
      waiting.push_back(snippet);
    }
  }
  if (hasWritableChanges()) {
    hasExternalChange_.set(true);
    return;
  }
  const std::set<std::string> selected = selection_.get();
  reloadFromStore();
  if (waiting.empty()) {
    return;
  }
  std::set<std::string> selection = selection_.get();
  std::vector<SnippetRef> kept;
  for (const SnippetRef& snippet : waiting) {
    SnippetRef entry = snippet;
    if (document_->indexOf(entry->id) >= 0) {
      // The file now has an entry of that id: the new one takes another.
      Snippet renamed = *entry;
      std::set<std::string> taken;
      for (const SnippetRef& other : kept) {
        taken.insert(other->id);
      }
      renamed.id = newSnippetID(newEntryTitle, {}, taken);
      entry = std::make_shared<const Snippet>(std::move(renamed));
    }
    if (selected.contains(snippet->id)) {
      selection.erase(snippet->id);  // now the file's entry of that id, which was not chosen
      selection.insert(entry->id);
    }
    freshIDs_.insert(entry->id);
    kept.push_back(std::move(entry));
  }
  document_.edit([&](EditorDocument& document) {
    document.snippets.insert(document.snippets.end(), kept.begin(), kept.end());
  });
  selection_.set(std::move(selection));
  refreshSaveStatus();
}

void EditorModel::reloadFromStore() {
  // The local edits are given up: a save waiting for the keychain writes no file.
  cancelKeychainSave();
  secretReads_.clear();
  lateSecrets_.clear();
  EditorDocument adopted = EditorDocument::from(store_.groups(), store_.snippets());
  document_.set(adopted);
  savedDocument_ = std::move(adopted);
  undoStack_.clear();
  redoStack_.clear();
  lastChangeKey_.reset();
  deleteUnusedSecrets();
  freshIDs_.clear();
  knownSecretIDs_.clear();
  unreadableSecrets_.clear();
  hasExternalChange_.set(false);
  reduceSelectionTo(document_->snippets);
  saveStatus_.set(EditorSaveStatus::saved());
}

void EditorModel::loadSecretIfNeeded(std::string_view id) {
  if (keyring_ == nullptr) {
    loadSecret(id);
    return;
  }
  const Snippet* entry = snippet(id);
  if (!entry || entry->storage != SnippetStorage::keychain) {
    return;
  }
  if (!entry->value.empty() || knownSecretIDs_.contains(entry->id) ||
      secretReads_.contains(entry->id)) {
    return;
  }
  const std::string key = entry->id;
  secretReads_.emplace(
      key,
      keyring_->ask(
          // The store's secret store keeps nothing of its own between calls.
          [&secrets = store_.secrets(), key](KeychainBackend&) { return secrets.lookup(key); },
          [this, key](std::optional<KeychainRead> read) { secretArrived(key, std::move(read)); }));
}

void EditorModel::secretArrived(const std::string& id, std::optional<KeychainRead> read) {
  const auto reading = secretReads_.find(id);
  if (reading == secretReads_.end()) {
    return;
  }
  // Taken out first: the handle belongs to the read that has just ended.
  const PendingCompletion done = std::move(reading->second);
  secretReads_.erase(reading);
  if (!read) {
    lateSecrets_.insert(id);
    unreadableSecrets_.insert(id);
    secretReadEnded_.emit(id);
    return;
  }
  lateSecrets_.erase(id);
  const Snippet* entry = snippet(id);
  if (!entry || entry->storage != SnippetStorage::keychain || !entry->value.empty() ||
      knownSecretIDs_.contains(id)) {
    // Typed, cleared or moved meanwhile: the working copy already says what it holds.
    unreadableSecrets_.erase(id);
    secretReadEnded_.emit(id);
    return;
  }
  if (takeSecret(id, std::move(*read)) != SecretRead::loaded) {
    secretReadEnded_.emit(id);
  }
}

EditorModel::SecretRead EditorModel::loadSecret(std::string_view id) {
  const Snippet* entry = snippet(id);
  if (!entry || entry->storage != SnippetStorage::keychain) {
    return SecretRead::notNeeded;
  }
  // An empty value the working copy once held a value for was cleared by the user.
  if (!entry->value.empty() || knownSecretIDs_.contains(entry->id)) {
    return SecretRead::notNeeded;
  }
  const std::string key = entry->id;
  if (secretReads_.contains(key) || lateSecrets_.contains(key)) {
    // The keychain has not answered the form's read: it would not answer this one either.
    return SecretRead::failed;
  }
  return takeSecret(key, store_.secrets().lookup(key));
}

EditorModel::SecretRead EditorModel::takeSecret(const std::string& key, KeychainRead read) {
  if (read.result == KeychainRead::Result::failed) {
    unreadableSecrets_.insert(key);
    return SecretRead::failed;
  }
  unreadableSecrets_.erase(key);
  if (read.result == KeychainRead::Result::missing || read.value.empty()) {
    return SecretRead::missing;
  }
  knownSecretIDs_.insert(key);

  // The working copy, the saved state and the history get the same value, so loading it
  // neither makes the document dirty nor is undone. Entries shared between documents are
  // filled once and stay shared.
  std::map<const Snippet*, std::pair<SnippetRef, SnippetRef>> filled;
  const auto fill = [&](EditorDocument& document) {
    for (SnippetRef& snippet : document.snippets) {
      if (snippet->id != key || snippet->storage != SnippetStorage::keychain ||
          !snippet->value.empty()) {
        continue;
      }
      auto found = filled.find(snippet.get());
      if (found == filled.end()) {
        Snippet copy = *snippet;
        copy.value = read.value;
        found = filled
                    .emplace(snippet.get(),
                             std::pair{snippet, std::make_shared<const Snippet>(std::move(copy))})
                    .first;
      }
      snippet = found->second.second;
    }
  };
  document_.edit(fill);
  fill(savedDocument_);
  for (EditorDocument& snapshot : undoStack_) {
    fill(snapshot);
  }
  for (EditorDocument& snapshot : redoStack_) {
    fill(snapshot);
  }
  refreshSaveStatus();
  return SecretRead::loaded;
}

bool EditorModel::releaseSecret(std::string_view id) {
  const Snippet* entry = snippet(id);
  if (!entry || entry->storage != SnippetStorage::keychain) {
    return true;
  }
  const std::string key = entry->id;
  switch (loadSecret(key)) {
    case SecretRead::failed:
      return false;
    case SecretRead::missing:
      return true;
    case SecretRead::notNeeded:
    case SecretRead::loaded:
      secretsToDelete_.insert(key);
      return true;
  }
  return true;
}

}  // namespace textorra
