/*
 * Leads an import from the menu to its result. The window's import handler opens the menu, an item
 * starts the loader, and the outcome opens either the sheet or the alert; the loader's busy
 * reports open and close the progress dialog on the way. These dialogs can be deleted while the
 * controller lives on, so they are held through QPointer and tested before use. Closing the window
 * or quitting ends in stop, which winds down whichever stage has been reached.
 */
#include "app/editor/ImportController.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include "app/editor/EditorWindow.h"
#include "app/editor/ImportSheet.h"

namespace textorra::app::editor {

QMessageBox* makeImportErrorAlert(const QString& message, QWidget* parent) {
  auto* alert =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("Import nicht möglich"),
                      QStringLiteral("Import nicht möglich"), QMessageBox::NoButton, parent);
  alert->setObjectName(QStringLiteral("importErrorAlert"));
  alert->setInformativeText(message);
  alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
  // Without a width of its own the box wraps the message after a few words.
  if (auto* grid = qobject_cast<QGridLayout*>(alert->layout())) {
    grid->addItem(new QSpacerItem(380, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  alert->setWindowModality(Qt::WindowModal);
  alert->setAttribute(Qt::WA_DeleteOnClose);
  return alert;
}

ImportController::ImportController(EditorWindow& window, EditorModel& model,
                                   std::unique_ptr<ImportFilePicker> picker, Executor& executor,
                                   Scheduler& scheduler, RandomSource& random)
    : QObject(&window),
      window_(window),
      model_(model),
      picker_(std::move(picker)),
      loader_(*picker_, executor, scheduler, random),
      menu_(new QMenu(&window)) {
  menu_->setObjectName(QStringLiteral("importMenu"));
  const auto addItem = [this](const QString& text, const char* name, ImportSource source) {
    QAction* item = menu_->addAction(text);
    item->setObjectName(QLatin1String(name));
    connect(item, &QAction::triggered, this, [this, source] { startImport(source); });
  };
  addItem(QStringLiteral("Textersetzungen-Datenbank (.db) …"), "importDatabaseItem",
          ImportSource::textReplacements);
  addItem(QStringLiteral("Textersetzungen-Datei (.plist) …"), "importPlistItem",
          ImportSource::textReplacementsFile);
  menu_->addSeparator();
  addItem(QStringLiteral("CSV-Datei (TextExpander, aText …) …"), "importCSVItem",
          ImportSource::csv);

  loader_.setOnBusy([this](bool busy) { setBusy(busy); });
  connect(&window, &EditorWindow::disappeared, this, &ImportController::stop);
  // A quit may leave the window open: the read under way is told to stop all the same, so
  // that the quit need not wait for it.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          &ImportController::stop);
  // The handler is given to the window and could be called when the controller is already gone;
  // the QPointer is then null and nothing happens.
  window.setImportHandler([self = QPointer<ImportController>(this)] {
    if (self) {
      self->showMenu();
    }
  });
}

ImportController::~ImportController() = default;

void ImportController::showMenu() {
  const QWidget* button = window_.importButton();
  // The menu opens at the button's lower left corner, or at the window's upper left one when there
  // is no button.
  const QPoint position =
      button ? button->mapToGlobal(QPoint(0, button->height())) : window_.mapToGlobal(QPoint(0, 0));
  menu_->popup(position);
}

void ImportController::startImport(ImportSource source) {
  // The load finishes later, as a coroutine; with `this` as the context, finish is not called once
  // the controller is gone.
  QCoro::connect(loader_.load(source), this,
                 [this](ImportOutcome outcome) { finish(std::move(outcome)); });
}

void ImportController::finish(ImportOutcome outcome) {
  // An outcome that is neither a request nor a failure opens nothing.
  if (auto* request = std::get_if<ImportRequest>(&outcome)) {
    // Moved, not copied: a large file's candidates take hundreds of megabytes.
    auto* sheet = new ImportSheet(std::move(*request), model_, &window_);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet_ = sheet;
    sheet->open();
  } else if (const auto* failure = std::get_if<ImportFailure>(&outcome)) {
    auto* alert = makeImportErrorAlert(QString::fromStdString(failure->message), &window_);
    alert_ = alert;
    alert->open();
  }
}

void ImportController::setBusy(bool busy) {
  if (!busy) {
    if (progress_) {
      // Has to come before close(): a QProgressDialog emits canceled when it is closed, which
      // would call the loader's cancel although the user cancelled nothing.
      progress_->disconnect(this);
      progress_->close();
      progress_->deleteLater();
    }
    return;
  }
  // A repeated busy report keeps the dialog that is there, so two never lie over each other.
  if (progress_) {
    return;
  }
  auto* progress = new QProgressDialog(&window_);
  progress->setObjectName(QStringLiteral("importProgress"));
  progress->setWindowTitle(QStringLiteral("Importieren"));
  progress->setLabelText(QStringLiteral("Einträge werden gelesen …"));
  progress->setCancelButtonText(QStringLiteral("Abbrechen"));
  // Equal limits make the bar show activity without a percentage, and a minimum duration of 0
  // drops Qt's usual wait before the dialog appears.
  progress->setRange(0, 0);
  progress->setMinimumDuration(0);
  progress->setWindowModality(Qt::WindowModal);
  // The button says "canceled"; Escape only rejects the dialog.
  connect(progress, &QProgressDialog::canceled, this, [this] { loader_.cancel(); });
  connect(progress, &QDialog::rejected, this, [this] { loader_.cancel(); });
  progress_ = progress;
  progress->show();
}

void ImportController::stop() {
  // Both the closing window and the quit lead here, so this can run twice; the pointers to dialogs
  // deleted in between are null by then.
  loader_.cancel();
  menu_->close();
  if (sheet_) {
    sheet_->reject();
  }
  if (alert_) {
    alert_->close();
  }
}

}  // namespace textorra::app::editor
