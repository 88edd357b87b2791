#pragma once

// The editor window's import: the menu of the toolbar's "Importieren" with the three
// sources, the load of the chosen one (busy dialog while a read takes long), then the
// import sheet for what was found or the alert "Import nicht möglich". Closing the window
// drops a load under way and closes the sheet and the alert.

#include <QObject>
#include <QPointer>
#include <memory>

#include "app/editor/ImportLoader.h"
#include "core/editor/EditorModel.h"

class QMenu;
class QString;
class QWidget;
class QMessageBox;
class QProgressDialog;

namespace textorra::app::editor {

class EditorWindow;
class ImportSheet;

// The alert "Import nicht möglich" with `message`, window-modal over `parent`, deleted when
// closed; not yet shown.
QMessageBox* makeImportErrorAlert(const QString& message, QWidget* parent);

class ImportController : public QObject {
  Q_OBJECT

 public:
  // Becomes the window's import handler and is destroyed with the window. `model`,
  // `executor`, `scheduler` and `random` must outlive the window.
  ImportController(EditorWindow& window, EditorModel& model,
                   std::unique_ptr<ImportFilePicker> picker, Executor& executor,
                   Scheduler& scheduler, RandomSource& random);
  ~ImportController() override;

 private:
  void showMenu();
  // What each item of the menu does.
  void startImport(ImportSource source);
  void finish(ImportOutcome outcome);
  void setBusy(bool busy);
  void stop();

  EditorWindow& window_;
  EditorModel& model_;
  std::unique_ptr<ImportFilePicker> picker_;
  ImportLoader loader_;
  QMenu* menu_;
  QPointer<QProgressDialog> progress_;
  QPointer<ImportSheet> sheet_;
  QPointer<QMessageBox> alert_;
};

}  // namespace textorra::app::editor
