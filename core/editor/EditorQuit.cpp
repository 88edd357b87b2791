// The end of a run that could not save everything: the edits go to a side file next to
// snippets.json, or into the session's folder in memory when that disk takes nothing, and
// the next start tells the user once where they are, or that they were lost and why.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

#include "core/editor/EditorModel.h"
#include "core/files/Files.h"

namespace textorra {

namespace {

constexpr std::string_view kSessionGone =
    " Die Ersatzkopie lag im Arbeitsspeicher der Sitzung und ist mit ihr verloren gegangen.";

bool liesIn(const std::filesystem::path& file, const std::filesystem::path& folder) {
  return !folder.empty() && file.parent_path() == folder;
}

// The error a mark's name ends with; none for a name that is not one of ours.
std::optional<std::error_code> markedError(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(prefix.size());
  int value = 0;
  const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (problem != std::errc() || end != digits.data() + digits.size() || value <= 0) {
    return std::nullopt;
  }
  return std::error_code(value, std::generic_category());
}

}  // namespace

EditorModel::QuitOutcome EditorModel::finishEditingBeforeQuit() {
  // Nothing takes an answer after the quit: the keychain gets its bounded wait now.
  finishEditing(KeyringWait::bounded);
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
  std::filesystem::path written;
  const std::error_code besideFile = writeSideFile(unsavedFileURL().parent_path(), bytes, written);
  if (!besideFile) {
    noteUnsavedFile(written);
    return QuitOutcome::keptAside;
  }
  // A full disk still has room for an empty mark: the next start can tell even when the
  // copy in memory has gone with the session.
  if (!unsavedFallbackFolder_.empty() && !writeSideFile(unsavedFallbackFolder_, bytes, written)) {
    noteUnsavedFile(written);
    markForNextStart(sessionEditsMarkPrefix, besideFile);
    return QuitOutcome::keptInSession;
  }
  markForNextStart(lostEditsMarkPrefix, besideFile);
  return QuitOutcome::lost;
}

std::error_code EditorModel::writeSideFile(const std::filesystem::path& folder,
                                           const std::string& bytes,
                                           std::filesystem::path& written) {
  // Edits an earlier run left aside are never replaced: they go next to them, numbered.
  std::filesystem::path url = folder / std::string(unsavedFileName);
  std::error_code error;
  for (int number = 2; std::filesystem::exists(url, error) && number < 1000; ++number) {
    url = folder / ("snippets.unsaved-" + std::to_string(number) + ".json");
  }
  if (std::filesystem::exists(url, error)) {
    return std::make_error_code(std::errc::file_exists);
  }
  if (const std::error_code made = files::createFolders(folder)) {
    return made;
  }
  if (const std::error_code failed = files::writeAtomically(url, bytes, files::kOwnerOnly)) {
    return failed;
  }
  written = url;
  return {};
}

void EditorModel::markForNextStart(std::string_view prefix, const std::error_code& error) const {
  const int number =
      error.category() == std::generic_category() || error.category() == std::system_category()
          ? error.value()
          : EIO;
  const std::filesystem::path mark =
      store_.fileURL().parent_path() / (std::string(prefix) + std::to_string(number));
  // Without the mark the next start says nothing; there is nothing else left to try.
  [[maybe_unused]] const std::error_code ignored =
      files::createExclusively(mark, "", files::kOwnerOnly);
}

std::filesystem::path EditorModel::unsavedNoteURL() const {
  return store_.fileURL().parent_path() / std::string(unsavedNoteFileName);
}

void EditorModel::noteUnsavedFile(const std::filesystem::path& file) {
  const std::filesystem::path noteURL = file.parent_path() / std::string(unsavedNoteFileName);
  std::string note = files::readAll(noteURL).bytes.value_or("");
  if (!note.empty() && note.back() != '\n') {
    note += '\n';
  }
  note += file.filename().string() + "\n";
  // Without the note the next start says nothing, but the edits are in the side file.
  [[maybe_unused]] const std::error_code ignored =
      files::writeAtomically(noteURL, note, files::kOwnerOnly);
}

bool EditorModel::mayHaveUnsavedEditsToTell(const std::filesystem::path& snippetFile,
                                            const std::filesystem::path& fallbackFolder) {
  const std::filesystem::path folder = snippetFile.parent_path();
  std::error_code error;
  if (std::filesystem::exists(folder / std::string(unsavedNoteFileName), error) ||
      (!fallbackFolder.empty() &&
       std::filesystem::exists(fallbackFolder / std::string(unsavedNoteFileName), error))) {
    return true;
  }
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (markedError(name, lostEditsMarkPrefix) || markedError(name, sessionEditsMarkPrefix)) {
      return true;
    }
  }
  return false;
}

void EditorModel::setUnsavedFallbackFolder(std::filesystem::path folder) {
  unsavedFallbackFolder_ = std::move(folder);
  readUnsavedNote(unsavedFallbackFolder_);
  readLostEditsMarks();
}

void EditorModel::readUnsavedNote(const std::filesystem::path& folder) {
  const std::optional<std::string> note =
      files::readAll(folder / std::string(unsavedNoteFileName)).bytes;
  if (!note) {
    return;
  }
  std::size_t start = 0;
  while (start < note->size()) {
    std::size_t end = note->find('\n', start);
    if (end == std::string::npos) {
      end = note->size();
    }
    const std::string name = note->substr(start, end - start);
    start = end + 1;
    // Only names of our own side files, in the folder of the note.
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

void EditorModel::readLostEditsMarks() {
  lostEditsReason_.reset();
  const bool keptInSession = std::any_of(
      unsavedEdits_.begin(), unsavedEdits_.end(),
      [&](const std::filesystem::path& file) { return liesIn(file, unsavedFallbackFolder_); });
  std::error_code error;
  for (std::filesystem::directory_iterator entry(store_.fileURL().parent_path(), error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (const auto lost = markedError(name, lostEditsMarkPrefix)) {
      lostEditsReason_ = files::failureReason(*lost);
      return;
    }
    if (const auto session = markedError(name, sessionEditsMarkPrefix); session && !keptInSession) {
      lostEditsReason_ = files::failureReason(*session) + std::string(kSessionGone);
      return;
    }
  }
}

std::optional<std::string> EditorModel::unsavedEditsNotice() const {
  if (unsavedEdits_.empty()) {
    if (lostEditsReason_) {
      return "Beim letzten Beenden ließen sich Änderungen nicht sichern und sind verloren: " +
             *lostEditsReason_;
    }
    return std::nullopt;
  }
  std::string places;
  for (std::size_t index = 0; index < unsavedEdits_.size(); ++index) {
    if (index > 0) {
      places += index + 1 == unsavedEdits_.size() ? " und " : ", ";
    }
    places += unsavedEdits_[index].string();
  }
  std::string notice =
      "Beim letzten Beenden konnten Änderungen nicht gespeichert werden. Sie stehen in " + places +
      ".";
  if (std::any_of(unsavedEdits_.begin(), unsavedEdits_.end(),
                  [&](const auto& file) { return liesIn(file, unsavedFallbackFolder_); })) {
    notice += " Im Arbeitsspeicher der Sitzung bleiben sie nur bis zum Abmelden – bitte sichern.";
  }
  return notice;
}

void EditorModel::unsavedEditsNoticeTold() {
  std::error_code error;
  std::filesystem::remove(unsavedNoteURL(), error);
  if (!unsavedFallbackFolder_.empty()) {
    std::filesystem::remove(unsavedFallbackFolder_ / std::string(unsavedNoteFileName), error);
  }
  std::vector<std::filesystem::path> marks;
  for (std::filesystem::directory_iterator entry(store_.fileURL().parent_path(), error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (markedError(name, lostEditsMarkPrefix) || markedError(name, sessionEditsMarkPrefix)) {
      marks.push_back(entry->path());
    }
  }
  for (const std::filesystem::path& mark : marks) {
    std::filesystem::remove(mark, error);
  }
}

void EditorModel::dismissUnsavedEditsNotice() {
  unsavedEditsNoticeTold();
  unsavedEdits_.clear();
  lostEditsReason_.reset();
}

std::vector<std::string> EditorModel::unsavedTitles() const {
  std::vector<std::string> titles;
  for (const SnippetRef& snippet : document_->snippets) {
    const std::ptrdiff_t saved = savedDocument_.indexOf(snippet->id);
    if (saved < 0 || !(*savedDocument_.snippets[static_cast<std::size_t>(saved)] == *snippet)) {
      titles.push_back(snippet->title);
    }
  }
  for (const SnippetRef& snippet : savedDocument_.snippets) {
    if (document_->indexOf(snippet->id) < 0) {
      titles.push_back(snippet->title);
    }
  }
  return titles;
}

}  // namespace textorra
