/*
 * Turns a snapshot of the save situation into user-facing text and a state, without side effects.
 * saveProblem picks the first matching problem, saveState builds on it, and saveStateText puts
 * that state into words. saveSubtitle runs its own checks in the same order of precedence, so a
 * new kind of problem has to be added there as well.
 */
#include "app/editor/SaveProblem.h"

namespace textorra::app::editor {

// The first match wins and hides the others: with an outside change and two warnings, just the
// outside change is reported. No value means that nothing blocks saving.
std::optional<SaveProblem> saveProblem(const SaveInputs& inputs) {
  if (inputs.hasExternalChange) {
    return SaveProblem{
        "snippets.json wurde außerhalb des Editors geändert",
        "Deine Änderungen hier werden nicht gespeichert, damit nichts überschrieben wird. Lade "
        "neu (dein Entwurf geht verloren) oder prüfe die Datei.",
        true};
  }
  if (inputs.fileError) {
    std::string title = "snippets.json enthält einen Fehler";
    if (inputs.fileError->line) {
      title += " in Zeile " + std::to_string(*inputs.fileError->line);
    }
    return SaveProblem{std::move(title),
                       inputs.fileError->message +
                           "\nBis er behoben ist, werden Änderungen hier nicht gespeichert.",
                       false};
  }
  if (!inputs.warnings.empty()) {
    const std::size_t count = inputs.warnings.size();
    std::string detail;
    for (const std::string& warning : inputs.warnings) {
      detail += warning + "\n";
    }
    detail += "Damit beim Speichern nichts verloren geht, wird erst nach dem Beheben gespeichert.";
    // One warning gives "1 Warnung", three give "3 Warnungen".
    return SaveProblem{
        "snippets.json hat " + std::to_string(count) + " Warnung" + (count == 1 ? "" : "en"),
        std::move(detail), false};
  }
  if (inputs.status.kind == EditorSaveStatus::Kind::failed) {
    return SaveProblem{"Nicht gespeichert", inputs.status.message, false};
  }
  return std::nullopt;
}

SaveState saveState(const SaveInputs& inputs) {
  if (saveProblem(inputs)) {
    return SaveState::problem;
  }
  // A pending save outranks entries without a title, so those are mentioned once the rest is
  // written.
  if (inputs.status.kind == EditorSaveStatus::Kind::unsaved) {
    return SaveState::saving;
  }
  return inputs.heldBack > 0 ? SaveState::waitingForTitle : SaveState::saved;
}

std::string saveStateText(const SaveInputs& inputs) {
  switch (saveState(inputs)) {
    case SaveState::problem:
      return "Nicht gespeichert – Hinweis oben im Eintrag";
    case SaveState::saving:
      return "Wird gespeichert …";
    case SaveState::waitingForTitle:
      return inputs.heldBack == 1
                 ? "Ein Eintrag ohne Titel wird gespeichert, sobald er einen Titel hat"
                 : std::to_string(inputs.heldBack) +
                       " Einträge ohne Titel werden gespeichert, sobald sie einen Titel haben";
    case SaveState::saved:
      return "Gespeichert";
  }
  // The switch returns for each enumerator; this return covers the path after it that the language
  // still allows.
  return {};
}

std::string saveSubtitle(const SaveInputs& inputs) {
  // These three outrank the save status: even a status of saved must not show as success while one
  // of them holds.
  if (inputs.hasExternalChange || inputs.fileError || !inputs.warnings.empty()) {
    return "Nicht gespeichert";
  }
  switch (inputs.status.kind) {
    case EditorSaveStatus::Kind::unsaved:
      return "Wird gespeichert …";
    case EditorSaveStatus::Kind::failed:
      return "Nicht gespeichert";
    case EditorSaveStatus::Kind::saved:
      break;
  }
  if (inputs.heldBack == 1) {
    return "Gespeichert bis auf einen Eintrag ohne Titel";
  }
  if (inputs.heldBack > 1) {
    return "Gespeichert bis auf " + std::to_string(inputs.heldBack) + " Einträge ohne Titel";
  }
  // An empty document gets no success message, since there are no entries to speak of.
  return inputs.documentIsEmpty ? "" : "Alle Änderungen gespeichert";
}

}  // namespace textorra::app::editor
