#pragma once

// The editor window: groups, entries and the detail form side by side, the toolbar with
// the search field, the group dialogs and the keychain delete confirmation, the autosave
// while the window is open, and the save state. It edits nothing itself: every change
// goes through the editor model, which lives for the whole run.
//
// The window registry connects `appeared` to its window counting (emitted first when the
// window opens) and `disappeared` (emitted last when it closes, after the final save).

#include <QMainWindow>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/editor/EditorAutosave.h"
#include "core/editor/EditorModel.h"
#include "core/seams/Scheduler.h"
#include "core/store/SnippetStore.h"

class QAction;
class QLineEdit;

namespace textorra::app::editor {

class DesktopFiles;
class DetailColumn;
class EntryList;
class ModelBridge;
class Sidebar;

class EditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int defaultWidth = 1000;
  static constexpr int defaultHeight = 640;

  // `model`, `store`, `scheduler` and `files` must outlive the window; the model and the
  // store are the run's own, the scheduler runs the autosave.
  EditorWindow(EditorModel& model, SnippetStore& store, Scheduler& scheduler, DesktopFiles& files,
               QWidget* parent = nullptr);
  ~EditorWindow() override;

  // What "Importieren" does; the action stays disabled until one is set.
  void setImportHandler(std::function<void()> handler);
  // The toolbar's "Importieren" button, for placing what the handler shows below it.
  QWidget* importButton() const;

  // Deletes at once, or asks first when a value of the entries is in the keychain.
  void requestDelete(const std::set<std::string>& ids);

 Q_SIGNALS:
  void appeared();
  void disappeared();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildToolbar();
  void showNewGroupDialog();
  void showRenameDialog(const QString& groupID, const QString& title);
  void refreshActions();
  void refreshTitle();
  void disappear();

  EditorModel& model_;
  Scheduler& scheduler_;
  ModelBridge* bridge_;
  Sidebar* sidebar_ = nullptr;
  EntryList* entries_ = nullptr;
  DetailColumn* detail_ = nullptr;
  QLineEdit* search_ = nullptr;
  QAction* import_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QAction* delete_ = nullptr;
  std::function<void()> importHandler_;
  std::unique_ptr<EditorAutosave> autosave_;
  bool open_ = false;
};

}  // namespace textorra::app::editor
