// Saving through the store, ending an editing run, outside changes of the file, and the
// values kept in the keychain.

#include <exception>
#include <map>
#include <utility>

#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/store/KeychainError.h"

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
  if (hasExternalChange_.get()) {
    saveStatus_.set(EditorSaveStatus::failed(std::string(externalChangeMessage)));
    return;
  }
  if (!isDirty()) {
    saveStatus_.set(EditorSaveStatus::saved());
    return;
  }
  if (!removeClearedSecrets()) {
    saveStatus_.set(EditorSaveStatus::failed(std::string(clearedSecretMessage)));
    return;
  }
  saving_ = true;
  try {
    store_.save(document_->toSnippetDocument());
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
  savedDocument_ = document_.get();
  freshIDs_.clear();
  for (const SnippetRef& snippet : document_->snippets) {
    if (snippet->storage == SnippetStorage::keychain && !snippet->value.empty()) {
      knownSecretIDs_.insert(snippet->id);
    }
  }
  saveStatus_.set(EditorSaveStatus::saved());
}

// The store writes only non-empty keychain values, so a value the user cleared would come
// back from the keychain on the next load unless its item goes first.
bool EditorModel::removeClearedSecrets() {
  std::vector<std::string> cleared;
  for (const SnippetRef& snippet : document_->snippets) {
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
  save();
  if (saveStatus_.get() != EditorSaveStatus::saved() || isDirty()) {
    return;
  }
  deleteUnusedSecrets(document_.get());
  undoStack_.clear();
  redoStack_.clear();
  lastChangeKey_.reset();
}

EditorModel::QuitOutcome EditorModel::finishEditingBeforeQuit() {
  finishEditing();
  if (!isDirty()) {
    return QuitOutcome::saved;
  }
  SnippetDocument unsaved = document_->toSnippetDocument();
  for (Snippet& snippet : unsaved.snippets) {
    if (snippet.storage == SnippetStorage::keychain) {
      snippet.value.clear();
    }
  }
  std::string bytes;
  try {
    bytes = unsaved.encoded();
  } catch (const SnippetEncodingError&) {
    return QuitOutcome::lost;
  }
  // Edits an earlier run left aside are never replaced: they go next to them, numbered.
  std::filesystem::path url = unsavedFileURL();
  std::error_code error;
  for (int number = 2; std::filesystem::exists(url, error) && number < 1000; ++number) {
    url = unsavedFileURL().parent_path() / ("snippets.unsaved-" + std::to_string(number) + ".json");
  }
  if (std::filesystem::exists(url, error) || files::createFolders(url.parent_path()) ||
      files::writeAtomically(url, bytes, files::kOwnerOnly)) {
    return QuitOutcome::lost;
  }
  return QuitOutcome::keptAside;
}

void EditorModel::deleteUnusedSecrets(const EditorDocument& document) {
  std::set<std::string> used;
  for (const SnippetRef& snippet : document.snippets) {
    if (snippet.get()->storage == SnippetStorage::keychain) {
      used.insert(snippet->id);
    }
  }
  // A removal the keyring refused stays queued for the next chance.
  std::erase_if(secretsToDelete_, [&](const std::string& id) {
    return used.contains(id) || store_.secrets().remove(id);
  });
}

void EditorModel::storeDidReload() {
  if (equalWithoutSecrets(savedDocument_, store_.groups(), store_.snippets())) {
    return;
  }
  if (!isDirty()) {
    reloadFromStore();
    return;
  }
  hasExternalChange_.set(true);
}

void EditorModel::reloadFromStore() {
  EditorDocument adopted = EditorDocument::from(store_.groups(), store_.snippets());
  document_.set(adopted);
  savedDocument_ = std::move(adopted);
  undoStack_.clear();
  redoStack_.clear();
  lastChangeKey_.reset();
  deleteUnusedSecrets(savedDocument_);
  freshIDs_.clear();
  knownSecretIDs_.clear();
  unreadableSecrets_.clear();
  hasExternalChange_.set(false);
  reduceSelectionTo(document_->snippets);
  saveStatus_.set(EditorSaveStatus::saved());
}

void EditorModel::loadSecretIfNeeded(std::string_view id) {
  loadSecret(id);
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
  KeychainRead read = store_.secrets().lookup(key);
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
