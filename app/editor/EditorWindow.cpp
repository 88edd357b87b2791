#include "app/editor/EditorWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/editor/DetailForm.h"
#include "app/editor/EditorLook.h"
#include "app/editor/EntryList.h"
#include "app/editor/ModelBridge.h"
#include "app/editor/SaveViews.h"
#include "app/editor/Sidebar.h"

namespace textorra::app::editor {

namespace {

const QString windowTitleText = QStringLiteral("Snippets bearbeiten");

// Trims blanks, tabs and the other space separators at both ends; line breaks stay.
QString trimmedSpaces(const QString& text) {
  const auto isBlank = [](QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
  };
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isBlank(text[start])) {
    ++start;
  }
  while (end > start && isBlank(text[end - 1])) {
    --end;
  }
  return text.mid(start, end - start);
}

QAction* toolbarAction(QToolBar& toolbar, EditorIcon icon, const QString& text,
                       const QString& toolTip, const char* name) {
  QAction* action = toolbar.addAction(editorIcon(icon), text);
  action->setToolTip(toolTip);
  action->setObjectName(QLatin1String(name));
  return action;
}

}  // namespace

EditorWindow::EditorWindow(EditorModel& model, SnippetStore& store, Scheduler& scheduler,
                           DesktopFiles& files, QWidget* parent)
    : QMainWindow(parent),
      model_(model),
      scheduler_(scheduler),
      bridge_(new ModelBridge(model, store, this)) {
  setObjectName(QStringLiteral("editor"));
  setWindowTitle(windowTitleText);
  setMinimumSize(860, 520);
  resize(defaultWidth, defaultHeight);

  sidebar_ = new Sidebar(*bridge_, this);
  entries_ = new EntryList(*bridge_, this);
  detail_ = new DetailColumn(*bridge_, files, this);
  sidebar_->setDragSource(entries_);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(sidebar_);
  splitter->addWidget(entries_);
  splitter->addWidget(detail_);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 0);
  splitter->setStretchFactor(2, 1);
  splitter->setSizes({200, 280, defaultWidth - 480});

  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(splitter, 1);
  layout->addWidget(new SaveStatusBar(*bridge_, files, content));
  setCentralWidget(content);

  buildToolbar();
  entries_->setFocus();

  connect(sidebar_, &Sidebar::newGroupRequested, this, &EditorWindow::showNewGroupDialog);
  connect(sidebar_, &Sidebar::renameRequested, this, &EditorWindow::showRenameDialog);
  connect(entries_, &EntryList::deleteRequested, this, &EditorWindow::requestDelete);
  connect(bridge_, &ModelBridge::documentChanged, this, &EditorWindow::refreshActions);
  connect(bridge_, &ModelBridge::selectionChanged, this, &EditorWindow::refreshActions);
  connect(bridge_, &ModelBridge::saveStateChanged, this, &EditorWindow::refreshTitle);
  connect(bridge_, &ModelBridge::queryChanged, this, [this] {
    const QString query = QString::fromStdString(model_.query());
    if (search_->text() != query) {
      search_->setText(query);
    }
  });
  refreshActions();
  refreshTitle();
}

EditorWindow::~EditorWindow() {
  if (open_) {
    disappear();
  }
}

void EditorWindow::buildToolbar() {
  QToolBar* toolbar = addToolBar(QStringLiteral("Werkzeuge"));
  toolbar->setObjectName(QStringLiteral("editorToolbar"));
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar->setContextMenuPolicy(Qt::PreventContextMenu);

  QAction* newGroup = toolbarAction(*toolbar, EditorIcon::newGroup, QStringLiteral("Neue Gruppe"),
                                    QStringLiteral("Neue Gruppe"), "newGroupAction");
  connect(newGroup, &QAction::triggered, this, &EditorWindow::showNewGroupDialog);
  QAction* newEntry = toolbarAction(*toolbar, EditorIcon::newEntry, QStringLiteral("Neuer Eintrag"),
                                    QStringLiteral("Neuer Eintrag (Strg+N)"), "newEntryAction");
  newEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(newEntry, &QAction::triggered, this, [this] { model_.addSnippet(); });
  import_ =
      toolbarAction(*toolbar, EditorIcon::import, QStringLiteral("Importieren"),
                    QStringLiteral("Einträge aus anderen Quellen übernehmen"), "importAction");
  import_->setEnabled(false);
  connect(import_, &QAction::triggered, this, [this] {
    if (importHandler_) {
      importHandler_();
    }
  });
  toolbar->addSeparator();

  undo_ = toolbarAction(*toolbar, EditorIcon::undo, QStringLiteral("Rückgängig"),
                        QStringLiteral("Rückgängig (Strg+Z)"), "undoAction");
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  connect(undo_, &QAction::triggered, this, [this] { model_.undo(); });
  redo_ = toolbarAction(*toolbar, EditorIcon::redo, QStringLiteral("Wiederholen"),
                        QStringLiteral("Wiederholen (Strg+Umschalt+Z)"), "redoAction");
  redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  connect(redo_, &QAction::triggered, this, [this] { model_.redo(); });
  toolbar->addSeparator();

  QAction* save = toolbarAction(
      *toolbar, EditorIcon::save, QStringLiteral("Speichern"),
      QStringLiteral("Speichern (Strg+S) – Änderungen werden auch automatisch gespeichert"),
      "saveAction");
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(save, &QAction::triggered, this, [this] { model_.save(); });
  delete_ = toolbarAction(*toolbar, EditorIcon::remove, QStringLiteral("Löschen"),
                          QStringLiteral("Ausgewählte Einträge löschen"), "deleteAction");
  connect(delete_, &QAction::triggered, this, [this] { requestDelete(model_.selection()); });

  auto* spacer = new QWidget(toolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(spacer);
  search_ = new QLineEdit(toolbar);
  search_->setObjectName(QStringLiteral("searchField"));
  search_->setPlaceholderText(QStringLiteral("Einträge suchen"));
  search_->setAccessibleName(QStringLiteral("Einträge suchen"));
  search_->setClearButtonEnabled(true);
  search_->setMinimumWidth(180);
  search_->setMaximumWidth(280);
  search_->setText(QString::fromStdString(model_.query()));
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.setQuery(text.toStdString()); });
  toolbar->addWidget(search_);
}

void EditorWindow::setImportHandler(std::function<void()> handler) {
  importHandler_ = std::move(handler);
  import_->setEnabled(static_cast<bool>(importHandler_));
}

QWidget* EditorWindow::importButton() const {
  const auto* toolbar = findChild<QToolBar*>(QStringLiteral("editorToolbar"));
  return toolbar ? toolbar->widgetForAction(import_) : nullptr;
}

void EditorWindow::refreshActions() {
  undo_->setEnabled(model_.canUndo());
  redo_->setEnabled(model_.canRedo());
  delete_->setEnabled(!model_.selection().empty());
}

void EditorWindow::refreshTitle() {
  // Linux windows have no subtitle: it follows the title.
  const std::string subtitle = saveSubtitle(currentSaveInputs(*bridge_));
  setWindowTitle(subtitle.empty()
                     ? windowTitleText
                     : windowTitleText + QStringLiteral(" – ") + QString::fromStdString(subtitle));
}

void EditorWindow::requestDelete(const std::set<std::string>& ids) {
  if (ids.empty()) {
    return;
  }
  if (model_.keychainIDs(ids).empty()) {
    model_.deleteSnippets(ids);
    return;
  }
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("Schlüsselbund-Werte löschen?"),
                      QStringLiteral("Schlüsselbund-Werte löschen?"), QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("keychainDeleteConfirmation"));
  box->setInformativeText(
      QStringLiteral("Die Werte liegen im Schlüsselbund. Solange der Editor offen ist, holt "
                     "Strg+Z sie zurück; beim Schließen werden sie endgültig entfernt."));
  QPushButton* remove = box->addButton(QStringLiteral("Löschen"), QMessageBox::DestructiveRole);
  box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  connect(box, &QMessageBox::buttonClicked, this, [this, ids, remove](QAbstractButton* clicked) {
    if (clicked == remove) {
      model_.deleteSnippets(ids);
    }
  });
  box->open();
}

void EditorWindow::showNewGroupDialog() {
  auto* dialog = new QInputDialog(this);
  dialog->setObjectName(QStringLiteral("newGroupDialog"));
  dialog->setWindowTitle(QStringLiteral("Neue Gruppe"));
  dialog->setLabelText(QStringLiteral("Name"));
  dialog->setOkButtonText(QStringLiteral("Anlegen"));
  dialog->setCancelButtonText(QStringLiteral("Abbrechen"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QInputDialog::accepted, this, [this, dialog] {
    const QString title = trimmedSpaces(dialog->textValue());
    if (!title.isEmpty()) {
      const std::string id = model_.addGroup(title.toStdString());
      model_.setFilter(GroupFilter::group(id));
    }
  });
  dialog->open();
}

void EditorWindow::showRenameDialog(const QString& groupID, const QString& title) {
  auto* dialog = new QInputDialog(this);
  dialog->setObjectName(QStringLiteral("renameGroupDialog"));
  dialog->setWindowTitle(QStringLiteral("Gruppe umbenennen"));
  dialog->setLabelText(QStringLiteral("Name"));
  dialog->setTextValue(title);
  dialog->setOkButtonText(QStringLiteral("Umbenennen"));
  dialog->setCancelButtonText(QStringLiteral("Abbrechen"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QInputDialog::accepted, this, [this, dialog, groupID] {
    // The trimmed name only decides; the title keeps its blanks as typed.
    const QString typed = dialog->textValue();
    if (!trimmedSpaces(typed).isEmpty()) {
      model_.renameGroup(groupID.toStdString(), typed.toStdString());
    }
  });
  dialog->open();
}

void EditorWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (open_ || event->spontaneous()) {
    return;
  }
  open_ = true;
  Q_EMIT appeared();
  model_.storeDidReload();
  autosave_ = std::make_unique<EditorAutosave>(model_, scheduler_);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (event->isAccepted() && open_) {
    disappear();
  }
}

void EditorWindow::disappear() {
  autosave_.reset();
  open_ = false;
  model_.finishEditing();
  Q_EMIT disappeared();
}

}  // namespace textorra::app::editor
