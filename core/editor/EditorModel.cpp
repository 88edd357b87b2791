#include "core/editor/EditorModel.h"

#include <algorithm>
#include <utility>

#include "core/matching/SnippetIDGenerator.h"
#include "core/text/Unicode.h"

namespace textorra {

EditorModel::EditorModel(SnippetStore& store, KeyringAccess* keyring)
    : document_(EditorDocument::from(store.groups(), store.snippets())),
      store_(store),
      savedDocument_(document_.get()),
      keyring_(keyring) {
  // Followed for the whole run, not only while the window is shown: a document that missed
  // an outside change must never be saved over it, also not at quit.
  revisionConnection_ = store_.revisionChanged().connect([this](const std::int64_t&) {
    if (!saving_) {  // our own save: the store now holds exactly what we saved
      storeDidReload();
    }
  });
  readUnsavedNote(store_.fileURL().parent_path());
  readLostEditsMarks();
}

std::filesystem::path EditorModel::unsavedFileURL() const {
  return store_.fileURL().parent_path() / std::string(unsavedFileName);
}

bool EditorModel::needsTitle(const Snippet& snippet) {
  // A visible ASCII character up front settles it without the Unicode tables.
  const std::string& title = snippet.title;
  if (!title.empty() && title.front() > ' ' && title.front() < '\x7f') {
    return false;
  }
  return text::trimWhitespace(title).empty();
}

std::vector<std::string> EditorModel::heldBackIDs() const {
  std::vector<std::string> ids;
  for (const SnippetRef& snippet : document_->snippets) {
    if (needsTitle(*snippet)) {
      ids.push_back(snippet->id);
    }
  }
  return ids;
}

SnippetRef EditorModel::savedForm(std::string_view id,
                                  const std::vector<SnippetGroup>& groups) const {
  const std::ptrdiff_t index = savedDocument_.indexOf(id);
  if (index < 0) {
    return nullptr;
  }
  const SnippetRef& saved = savedDocument_.snippets[static_cast<std::size_t>(index)];
  const bool groupGone =
      saved->group && std::none_of(groups.begin(), groups.end(), [&](const SnippetGroup& group) {
        return group.id == *saved->group;
      });
  if (!groupGone) {
    return saved;
  }
  // Its group was deleted since: the file must not name a group it lacks.
  Snippet ungrouped = *saved;
  ungrouped.group.reset();
  return std::make_shared<const Snippet>(std::move(ungrouped));
}

EditorDocument EditorModel::writableDocument() const {
  const auto& snippets = document_->snippets;
  const auto firstHeldBack = std::find_if(
      snippets.begin(), snippets.end(), [](const SnippetRef& entry) { return needsTitle(*entry); });
  if (firstHeldBack == snippets.end()) {
    return document_.get();
  }
  EditorDocument writable;
  writable.groups = document_->groups;
  writable.snippets.reserve(snippets.size());
  for (const SnippetRef& entry : snippets) {
    if (!needsTitle(*entry)) {
      writable.snippets.push_back(entry);
      continue;
    }
    // A stored entry whose title was cleared stays in the file as it was saved, so the
    // file never loses it; a new one is not in the file yet.
    if (SnippetRef saved = savedForm(entry->id, writable.groups)) {
      writable.snippets.push_back(std::move(saved));
    }
  }
  return writable;
}

void EditorModel::setFilter(GroupFilter filter) {
  filter_.set(std::move(filter));
  reduceSelectionTo(visibleSnippets());
}

std::vector<SnippetRef> EditorModel::visibleSnippets() const {
  return search_.visible(document_.get(), filter_.get(), query_.get());
}

std::size_t EditorModel::count(const GroupFilter& filter) const {
  return static_cast<std::size_t>(
      std::count_if(document_->snippets.begin(), document_->snippets.end(),
                    [&](const SnippetRef& snippet) { return filter.passes(*snippet); }));
}

std::optional<std::string> EditorModel::groupTitle(const std::optional<std::string>& id) const {
  if (!id) {
    return std::nullopt;
  }
  for (const SnippetGroup& group : document_->groups) {
    if (group.id == *id) {
      return group.title;
    }
  }
  return std::nullopt;
}

void EditorModel::mutate(std::optional<std::string> key, const Change& change) {
  const bool opensStep = !key || !lastChangeKey_ || *key != *lastChangeKey_;
  if (opensStep) {
    undoStack_.push_back(document_.get());
    if (undoStack_.size() > historyLimit) {
      undoStack_.pop_front();
    }
  }
  redoStack_.clear();
  lastChangeKey_ = std::move(key);
  document_.edit(change);
  refreshSaveStatus();
}

void EditorModel::undo() {
  if (undoStack_.empty()) {
    return;
  }
  EditorDocument snapshot = std::move(undoStack_.back());
  undoStack_.pop_back();
  redoStack_.push_back(document_.get());
  document_.set(std::move(snapshot));
  lastChangeKey_.reset();
  tidyFilterAndSelection();
  refreshSaveStatus();
}

void EditorModel::redo() {
  if (redoStack_.empty()) {
    return;
  }
  EditorDocument snapshot = std::move(redoStack_.back());
  redoStack_.pop_back();
  undoStack_.push_back(document_.get());
  document_.set(std::move(snapshot));
  lastChangeKey_.reset();
  tidyFilterAndSelection();
  refreshSaveStatus();
}

void EditorModel::tidyFilterAndSelection() {
  if (filter_->kind == GroupFilter::Kind::group) {
    const bool exists =
        std::any_of(document_->groups.begin(), document_->groups.end(),
                    [&](const SnippetGroup& group) { return group.id == filter_->groupID; });
    if (!exists) {
      setFilter(GroupFilter::all());
    }
  }
  reduceSelectionTo(document_->snippets);
}

void EditorModel::reduceSelectionTo(const std::vector<SnippetRef>& snippets) {
  std::set<std::string> kept;
  for (const SnippetRef& snippet : snippets) {
    if (selection_->contains(snippet->id)) {
      kept.insert(snippet->id);
    }
  }
  selection_.set(std::move(kept));
}

// writableDocument() compared with the saved one, without copying a large document on
// every keystroke.
bool EditorModel::hasWritableChanges() const {
  if (document_->groups != savedDocument_.groups) {
    return true;
  }
  const std::vector<SnippetRef>& saved = savedDocument_.snippets;
  std::size_t next = 0;
  for (const SnippetRef& entry : document_->snippets) {
    SnippetRef written = needsTitle(*entry) ? savedForm(entry->id, document_->groups) : entry;
    if (!written) {
      continue;
    }
    if (next == saved.size() || (written != saved[next] && !(*written == *saved[next]))) {
      return true;
    }
    ++next;
  }
  return next != saved.size();
}

// Held-back edits wait for their title, not for a save: they leave the status saved.
void EditorModel::refreshSaveStatus() {
  saveStatus_.set(hasWritableChanges() ? EditorSaveStatus::unsaved() : EditorSaveStatus::saved());
}

std::string EditorModel::newSnippetID(std::string_view text, std::string_view except,
                                      const std::set<std::string>& alsoTaken) const {
  // Every id the generator may try starts with the plain slug, so only ids with that
  // prefix can be taken; the rest of a large document need not be copied.
  std::string prefix = SnippetIDGenerator::make(text, {});
  const std::size_t dash = prefix.find_last_of('-');
  if (dash != std::string::npos && dash + 1 < prefix.size() &&
      std::all_of(prefix.begin() + static_cast<std::ptrdiff_t>(dash) + 1, prefix.end(),
                  [](char c) { return c >= '0' && c <= '9'; })) {
    prefix.resize(dash);
  }
  std::set<std::string> taken;
  for (const SnippetRef& snippet : document_->snippets) {
    if (snippet->id != except && snippet->id.starts_with(prefix)) {
      taken.insert(snippet->id);
    }
  }
  // An id whose keychain item may still exist would hand that value to the new entry.
  for (const std::set<std::string>* reserved : {&secretsToDelete_, &keptSecretIDs_, &alsoTaken}) {
    for (const std::string& id : *reserved) {
      if (id.starts_with(prefix)) {
        taken.insert(id);
      }
    }
  }
  return SnippetIDGenerator::make(text, taken);
}

}  // namespace textorra
