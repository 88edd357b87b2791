#pragma once

// Edits that an earlier run could not save at its end were kept in a side file next to
// snippets.json, in the state or home folder, or in the session's folder, or were lost. The
// user hears once where they are, or why they are gone: a toast at start, and a banner along
// the top of the editor, which opens with it, for the rest of that run, until dismissed. The
// banner shows or opens the first file.

#include <QFrame>
#include <functional>
#include <string>

#include "core/editor/EditorModel.h"

class QLabel;

namespace textorra::app::editor {

class DesktopFiles;
class ModelBridge;

// At start: shows the toast when there is something to tell; later starts say nothing more.
void announceUnsavedEdits(EditorModel& model, const std::function<void(const std::string&)>& toast);

class UnsavedEditsBanner : public QFrame {
  Q_OBJECT

 public:
  // Shown only while the model has something to tell. `files` must outlive the banner.
  UnsavedEditsBanner(EditorModel& model, DesktopFiles& files, QWidget* parent = nullptr);

  // Takes up what the model holds now; the window calls it when it opens.
  void refresh();

 private:
  EditorModel& model_;
  QLabel* detail_;
  QWidget* reveal_ = nullptr;
  QWidget* open_ = nullptr;
};

}  // namespace textorra::app::editor
