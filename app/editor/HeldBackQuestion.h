#pragma once

// The question before the editor closes or the application quits while entries still wait
// for a title and so are not saved: "Zurück zum Eintrag" (also Escape) or "Verwerfen".

#include <QMessageBox>
#include <functional>

#include "core/editor/EditorModel.h"

namespace textorra::app {
class AppWindows;
}

namespace textorra::app::editor {

enum class HeldBackAnswer { backToEntry, discard };

// Asks about the model's held-back entries and hands the answer to `answered`; window-modal
// over `parent`, or on its own without one. Deleted when answered; none when nothing waits.
QMessageBox* askAboutHeldBack(const EditorModel& model, QWidget* parent,
                              std::function<void(HeldBackAnswer)> answered);

// Before the application quits from its own menu: drops the entries that hold nothing, then
// quits at once or asks first. "Zurück zum Eintrag" hands the first waiting entry to
// `backToEntry` and does not quit; "Verwerfen" discards the waiting edits and goes on. Then
// the rest is saved; when that fails, the user is asked again (UnsavableEditsQuestion):
// "Zurück" calls `backToEditor` and does not quit, "Trotzdem beenden" quits. While one of
// these questions is open already, it comes to the front instead; when the editor asked it
// on its own, the quit waits for the answer and goes on after "Verwerfen", and not after
// "Zurück zum Eintrag".
void quitAfterAsking(EditorModel& model, QWidget* parent,
                     std::function<void(const std::string& id)> backToEntry,
                     std::function<void()> backToEditor, std::function<void()> quit);
// The same for the application's windows: asks over the editor when it is open, and goes
// back to the entry or the save problem in the editor, opening it when needed.
void quitAfterAsking(EditorModel& model, AppWindows& windows, std::function<void()> quit);

}  // namespace textorra::app::editor
