#pragma once

// The question before the application quits while edits cannot be saved (a full disk, a
// file changed or damaged outside): what is not saved and why, "Zurück" (also Escape) or
// "Trotzdem beenden", after which the quit keeps the edits in a side file where it can;
// it says so when that file would last only until logout, or could not be written at all.

#include <QMessageBox>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/editor/EditorModel.h"

namespace textorra::app::editor {

enum class UnsavableAnswer { back, quitAnyway };

// The question's explanation: the titles of the entries concerned (a few by name, the rest
// counted), the reason the save gave, and how long the copy a quit keeps would last.
QString unsavableEditsDetail(
    const std::vector<std::string>& titles, const std::string& reason,
    EditorModel::UnsavedKeeping keeping = EditorModel::UnsavedKeeping::lasting);

// Asks when the model still holds edits after `save()` failed and hands the answer to
// `answered`; window-modal over `parent`, or on its own without one. Deleted when answered;
// none when everything is saved.
QMessageBox* askAboutUnsavable(const EditorModel& model, QWidget* parent,
                               std::function<void(UnsavableAnswer)> answered);

}  // namespace textorra::app::editor
