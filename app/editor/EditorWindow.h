#pragma once

// The editor window: groups, entries and the detail form side by side, the toolbar with
// the search field, the group dialogs and the keychain delete confirmation, the autosave
// while the window is open, and the save state. It edits nothing itself: every change
// goes through the editor model, which lives for the whole run.
//
// The window registry connects `appeared` to its window counting (emitted first when the
// window opens) and `disappeared` (emitted last when it closes, after the final save).
// Closing asks first while an entry waits for its title; Strg+W and Escape close it.

#include <QMainWindow>
#include <QPointer>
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
class QMessageBox;

namespace textorra::app::editor {

class DesktopFiles;
class DetailColumn;
class EmptyListNotice;
class EntryList;
class ModelBridge;
class SaveStatusBar;
class Sidebar;
class UnsavedEditsBanner;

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

  // Deletes at once, or asks first when a value of the entries is in the keychain; the
  // status bar then says what went.
  void requestDelete(const std::set<std::string>& ids);

  // Shows the entry `id` in the list and puts the keyboard into its title.
  void returnToEntry(const std::string& id);

 Q_SIGNALS:
  void appeared();
  void disappeared();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildToolbar();
  void buildKeyboardCommands();
  void deleteNow(const std::set<std::string>& ids);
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
  EmptyListNotice* emptyList_ = nullptr;
  SaveStatusBar* statusBar_ = nullptr;
  UnsavedEditsBanner* unsavedEdits_ = nullptr;
  QLineEdit* search_ = nullptr;
  QAction* import_ = nullptr;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QAction* delete_ = nullptr;
  std::function<void()> importHandler_;
  QPointer<QMessageBox> heldBackQuestion_;
  std::unique_ptr<EditorAutosave> autosave_;
  bool open_ = false;
};

}  // namespace textorra::app::editor
