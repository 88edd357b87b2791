// The end of a run that could not save everything: the edits go to a side file next to
// snippets.json, and the next start tells the user once where they are.

#include <algorithm>
#include <string>

#include "core/editor/EditorModel.h"
#include "core/files/Files.h"

namespace textorra {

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
  noteUnsavedFile(url);
  return QuitOutcome::keptAside;
}

std::filesystem::path EditorModel::unsavedNoteURL() const {
  return store_.fileURL().parent_path() / std::string(unsavedNoteFileName);
}

void EditorModel::noteUnsavedFile(const std::filesystem::path& file) {
  std::string note = files::readAll(unsavedNoteURL()).bytes.value_or("");
  if (!note.empty() && note.back() != '\n') {
    note += '\n';
  }
  note += file.filename().string() + "\n";
  // Without the note the next start says nothing, but the edits are in the side file.
  [[maybe_unused]] const std::error_code ignored =
      files::writeAtomically(unsavedNoteURL(), note, files::kOwnerOnly);
}

void EditorModel::readUnsavedNote() {
  const std::optional<std::string> note = files::readAll(unsavedNoteURL()).bytes;
  if (!note) {
    return;
  }
  const std::filesystem::path folder = unsavedNoteURL().parent_path();
  std::size_t start = 0;
  while (start < note->size()) {
    std::size_t end = note->find('\n', start);
    if (end == std::string::npos) {
      end = note->size();
    }
    const std::string name = note->substr(start, end - start);
    start = end + 1;
    // Only names of our own side files, in the folder of snippets.json.
    if (!name.starts_with("snippets.unsaved") || !name.ends_with(".json") ||
        name.find('/') != std::string::npos) {
      continue;
    }
    std::error_code error;
    if (std::filesystem::exists(folder / name, error) &&
        std::find(unsavedEdits_.begin(), unsavedEdits_.end(), folder / name) ==
            unsavedEdits_.end()) {
      unsavedEdits_.push_back(folder / name);
    }
  }
}

std::optional<std::string> EditorModel::unsavedEditsNotice() const {
  if (unsavedEdits_.empty()) {
    return std::nullopt;
  }
  std::string places;
  for (std::size_t index = 0; index < unsavedEdits_.size(); ++index) {
    if (index > 0) {
      places += index + 1 == unsavedEdits_.size() ? " und " : ", ";
    }
    places += unsavedEdits_[index].string();
  }
  return "Beim letzten Beenden konnten Änderungen nicht gespeichert werden. Sie stehen in " +
         places + ".";
}

void EditorModel::unsavedEditsNoticeTold() {
  std::error_code error;
  std::filesystem::remove(unsavedNoteURL(), error);
}

void EditorModel::dismissUnsavedEditsNotice() {
  unsavedEditsNoticeTold();
  unsavedEdits_.clear();
}

}  // namespace textorra
