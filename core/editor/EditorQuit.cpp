// The end of a run that could not save everything: the edits go to a side file in the
// first folder that takes it and lasts (next to snippets.json, the state folder, the home
// folder), or into the session's folder in memory when no disk takes anything, and the
// next start tells the user once where they are, or that they were lost and why.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

#include "core/editor/EditorModel.h"
#include "core/files/Files.h"

namespace textorra {

namespace {

// Carries edits that could not be saved from the quit to the next start. finishEditingBeforeQuit()
// tries a last save, then writes the encoded document to a side file and adds its name to a note
// beside it; when no lasting folder takes the copy, it leaves an empty mark whose name ends with
// the error number. At the start setUnsavedFolders() reads the notes and then the marks into
// unsavedEdits_ and lostEditsReason_, and unsavedEditsNotice() builds its text from these two.
// Telling the user removes notes and marks but leaves the side files where they are.
constexpr std::string_view kSessionGone =
    " Die Ersatzkopie lag im Arbeitsspeicher der Sitzung und ist mit ihr verloren gegangen.";

// An unset folder holds nothing. The paths are compared as written, and only files directly in the
// folder count.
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
  // The whole rest of the name must be a positive number: "28" gives error 28, while "", "28x",
  // "0" and a number too large for int give none.
  if (problem != std::errc() || end != digits.data() + digits.size() || value <= 0) {
    return std::nullopt;
  }
  return std::error_code(value, std::generic_category());
}

// A name of its own keeps the trial write from replacing a side file that holds edits.
constexpr std::string_view kTrialFileName = ".snippets.unsaved.trial";

}  // namespace

// Encodes the whole working document, so entries without a title, which a save leaves out, are
// kept too. Gives nothing when the document cannot be encoded.
std::optional<std::string> EditorModel::unsavedBytes() const {
  SnippetDocument unsaved = document_->toSnippetDocument();
  for (Snippet& snippet : unsaved.snippets) {
    if (snippet.storage == SnippetStorage::keychain) {
      // Secrets must not end up readable in a side file. Only this copy is emptied; the working
      // document keeps its values.
      snippet.value.clear();
    }
  }
  try {
    return unsaved.encoded();
  } catch (const SnippetEncodingError&) {
    return std::nullopt;
  }
}

// The folder of snippets.json comes first, then the configured ones in their order, without empty
// or repeated paths. The order decides where the copy goes and whose error is told.
std::vector<std::filesystem::path> EditorModel::lastingUnsavedFolders() const {
  std::vector<std::filesystem::path> folders{store_.fileURL().parent_path()};
  for (const std::filesystem::path& folder : unsavedFolders_.lasting) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  return folders;
}

// Finds out by trial, before the quit, where the edits could go. It tries the folders in the order
// finishEditingBeforeQuit() uses, and may create them.
EditorModel::UnsavedKeeping EditorModel::unsavedEditsKeeping() const {
  const std::optional<std::string> bytes = unsavedBytes();
  if (!bytes) {
    return UnsavedKeeping::nowhere;
  }
  // Tried with the copy's own size: a nearly full disk may take a mark but not the copy.
  const auto takes = [&](const std::filesystem::path& folder) {
    const std::filesystem::path trial = folder / std::string(kTrialFileName);
    // Both calls return an error code, so "not" means success. The write is not tried when the
    // folder cannot be made.
    const bool taken =
        !files::createFolders(folder) && !files::writeAtomically(trial, *bytes, files::kOwnerOnly);
    std::error_code ignored;
    // Removed after a failed write too; whether the removal works does not change the answer.
    std::filesystem::remove(trial, ignored);
    return taken;
  };
  for (const std::filesystem::path& folder : lastingUnsavedFolders()) {
    if (takes(folder)) {
      return UnsavedKeeping::lasting;
    }
  }
  if (!unsavedFolders_.session.empty() && takes(unsavedFolders_.session)) {
    return UnsavedKeeping::untilLogout;
  }
  return UnsavedKeeping::nowhere;
}

EditorModel::QuitOutcome EditorModel::finishEditingBeforeQuit() {
  // Nothing takes an answer after the quit: the keychain gets its bounded wait now.
  finishEditing(KeyringWait::bounded);
  // Entries still waiting for a title also count as unsaved here, so they reach the side file even
  // when the save itself succeeded.
  if (!isDirty()) {
    return QuitOutcome::saved;
  }
  const std::optional<std::string> bytes = unsavedBytes();
  if (!bytes) {
    return QuitOutcome::lost;
  }
  std::filesystem::path written;
  std::error_code besideFile;
  for (const std::filesystem::path& folder : lastingUnsavedFolders()) {
    const std::error_code failed = writeSideFile(folder, *bytes, written);
    if (!failed) {
      // Noted only after the copy is written, so the note never names a file that was not made.
      noteUnsavedFile(written);
      return QuitOutcome::keptAside;
    }
    if (!besideFile) {
      besideFile = failed;  // the first folder's reason is the one to tell
    }
  }
  // A full disk still has room for an empty mark: the next start can tell even when the
  // copy in memory has gone with the session.
  if (!unsavedFolders_.session.empty() &&
      !writeSideFile(unsavedFolders_.session, *bytes, written)) {
    // The note lies beside the copy in the session folder, the mark in a lasting one. If the next
    // start still finds the copy, readLostEditsMarks() ignores the mark.
    noteUnsavedFile(written);
    markForNextStart(sessionEditsMarkPrefix, besideFile);
    return QuitOutcome::keptInSession;
  }
  // Each lasting folder has failed by now, and there is at least one, so besideFile holds a real
  // error.
  markForNextStart(lostEditsMarkPrefix, besideFile);
  return QuitOutcome::lost;
}

std::error_code EditorModel::writeSideFile(const std::filesystem::path& folder,
                                           const std::string& bytes,
                                           std::filesystem::path& written) {
  // Edits an earlier run left aside are never replaced: they go next to them, numbered.
  std::filesystem::path url = folder / std::string(unsavedFileName);
  std::error_code error;
  // Tries the plain name, then -2, -3 and so on up to -999. If the plain name and -2 are taken,
  // the copy becomes snippets.unsaved-3.json.
  for (int number = 2; std::filesystem::exists(url, error) && number < 1000; ++number) {
    url = folder / ("snippets.unsaved-" + std::to_string(number) + ".json");
  }
  // The loop also ends when the numbers run out, and then the last name may be taken as well.
  if (std::filesystem::exists(url, error)) {
    return std::make_error_code(std::errc::file_exists);
  }
  if (const std::error_code made = files::createFolders(folder)) {
    return made;
  }
  if (const std::error_code failed = files::writeAtomically(url, bytes, files::kOwnerOnly)) {
    return failed;
  }
  // Set only on success; after an error the caller's path is unchanged.
  written = url;
  return {};
}

// The reason travels in the file name, so the mark needs no content and markedError() can read it
// from a folder listing.
void EditorModel::markForNextStart(std::string_view prefix, const std::error_code& error) const {
  // Numbers of other error categories would mean something else when read back as a generic error,
  // so they become EIO.
  const int number =
      error.category() == std::generic_category() || error.category() == std::system_category()
          ? error.value()
          : EIO;
  const std::string name = std::string(prefix) + std::to_string(number);
  // Without the mark the next start says nothing; the first folder that takes it will do.
  for (const std::filesystem::path& folder : lastingUnsavedFolders()) {
    const std::error_code failed = files::createExclusively(folder / name, "", files::kOwnerOnly);
    // A mark of the same name already tells the same reason, so it counts as success.
    if (!failed || failed == std::errc::file_exists) {
      return;
    }
  }
}

void EditorModel::noteUnsavedFile(const std::filesystem::path& file) {
  const std::filesystem::path noteURL = file.parent_path() / std::string(unsavedNoteFileName);
  // Names from earlier runs stay in the note, so their side files are told as well. A missing or
  // unreadable note counts as empty.
  std::string note = files::readAll(noteURL).bytes.value_or("");
  // Without this newline the new name would run into the last one, and neither file would be
  // found.
  if (!note.empty() && note.back() != '\n') {
    note += '\n';
  }
  note += file.filename().string() + "\n";
  // Without the note the next start says nothing, but the edits are in the side file.
  [[maybe_unused]] const std::error_code ignored =
      files::writeAtomically(noteURL, note, files::kOwnerOnly);
}

// Looks only for notes and marks, not for the side files they speak of, so a true answer can still
// end without a notice.
bool EditorModel::mayHaveUnsavedEditsToTell(const std::filesystem::path& snippetFile,
                                            const UnsavedFolders& unsavedFolders) {
  std::vector<std::filesystem::path> lasting{snippetFile.parent_path()};
  lasting.insert(lasting.end(), unsavedFolders.lasting.begin(), unsavedFolders.lasting.end());
  std::error_code error;
  // Only a note is looked for here, because marks are written to the lasting folders alone.
  if (!unsavedFolders.session.empty() &&
      std::filesystem::exists(unsavedFolders.session / std::string(unsavedNoteFileName), error)) {
    return true;
  }
  for (const std::filesystem::path& folder : lasting) {
    if (folder.empty()) {
      continue;
    }
    if (std::filesystem::exists(folder / std::string(unsavedNoteFileName), error)) {
      return true;
    }
    // A folder that is missing or cannot be read sets the error, and the loop is passed over.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (markedError(name, lostEditsMarkPrefix) || markedError(name, sessionEditsMarkPrefix)) {
        return true;
      }
    }
  }
  return false;
}

void EditorModel::setUnsavedFolders(UnsavedFolders folders) {
  unsavedFolders_ = std::move(folders);
  for (const std::filesystem::path& folder : lastingUnsavedFolders()) {
    readUnsavedNote(folder);
  }
  if (!unsavedFolders_.session.empty()) {
    readUnsavedNote(unsavedFolders_.session);
  }
  // Must come after the notes: whether a session mark means a loss depends on the session copies
  // already in unsavedEdits_.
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
    // The last line counts even without a newline at its end.
    if (end == std::string::npos) {
      end = note->size();
    }
    const std::string name = note->substr(start, end - start);
    start = end + 1;
    // Only names of our own side files, in the folder of the note.
    if (!name.starts_with("snippets.unsaved") || !name.ends_with(".json") ||
        name.find('/') != std::string::npos) {
      // The test for a slash keeps each line to a plain file name, so that it cannot lead out of
      // the note's folder.
      continue;
    }
    std::error_code error;
    // A side file moved or deleted since is no longer reported, and one listed twice is added
    // once.
    if (std::filesystem::exists(folder / name, error) &&
        std::find(unsavedEdits_.begin(), unsavedEdits_.end(), folder / name) ==
            unsavedEdits_.end()) {
      unsavedEdits_.push_back(folder / name);
    }
  }
}

void EditorModel::readLostEditsMarks() {
  lostEditsReason_.reset();
  // While a copy in the session folder is still there, a session mark reports no loss.
  const bool keptInSession = std::any_of(
      unsavedEdits_.begin(), unsavedEdits_.end(),
      [&](const std::filesystem::path& file) { return liesIn(file, unsavedFolders_.session); });
  for (const std::filesystem::path& folder : lastingUnsavedFolders()) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      // The first mark that counts decides the reason, and the search ends there.
      if (const auto lost = markedError(name, lostEditsMarkPrefix)) {
        lostEditsReason_ = files::failureReason(*lost);
        return;
      }
      if (const auto session = markedError(name, sessionEditsMarkPrefix);
          session && !keptInSession) {
        lostEditsReason_ = files::failureReason(*session) + std::string(kSessionGone);
        return;
      }
    }
  }
}

std::optional<std::string> EditorModel::unsavedEditsNotice() const {
  // Found side files go before a reason for loss: lostEditsReason_ is told only when there is no
  // file to name.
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
      // The last place is joined with "und", the others with a comma: three files read "a, b und
      // c".
      places += index + 1 == unsavedEdits_.size() ? " und " : ", ";
    }
    places += unsavedEdits_[index].string();
  }
  std::string notice =
      "Beim letzten Beenden konnten Änderungen nicht gespeichert werden. Sie stehen in " + places +
      ".";
  if (std::any_of(unsavedEdits_.begin(), unsavedEdits_.end(),
                  [&](const auto& file) { return liesIn(file, unsavedFolders_.session); })) {
    notice += " Im Arbeitsspeicher der Sitzung bleiben sie nur bis zum Abmelden – bitte sichern.";
  }
  return notice;
}

// Clears what would make the next start tell again. unsavedEdits_ and lostEditsReason_ stay, so
// the notice can still be built in this run.
void EditorModel::unsavedEditsNoticeTold() {
  std::error_code error;
  if (!unsavedFolders_.session.empty()) {
    std::filesystem::remove(unsavedFolders_.session / std::string(unsavedNoteFileName), error);
  }
  // Collected first and removed afterwards, so no folder changes while it is being listed.
  std::vector<std::filesystem::path> told;
  for (const std::filesystem::path& folder : lastingUnsavedFolders()) {
    told.push_back(folder / std::string(unsavedNoteFileName));
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (markedError(name, lostEditsMarkPrefix) || markedError(name, sessionEditsMarkPrefix)) {
        told.push_back(entry->path());
      }
    }
  }
  for (const std::filesystem::path& file : told) {
    // A file that cannot be removed does not keep the others from going.
    std::filesystem::remove(file, error);
  }
}

// Unlike unsavedEditsNoticeTold() alone, this also ends the notice for the running session.
void EditorModel::dismissUnsavedEditsNotice() {
  unsavedEditsNoticeTold();
  unsavedEdits_.clear();
  lostEditsReason_.reset();
}

// Lists new and changed entries in document order, then deleted ones under their saved title.
std::vector<std::string> EditorModel::unsavedTitles() const {
  std::vector<std::string> titles;
  for (const SnippetRef& snippet : document_->snippets) {
    const std::ptrdiff_t saved = savedDocument_.indexOf(snippet->id);
    // Compared by content, not by pointer, so an entry edited and then set back is not listed.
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
