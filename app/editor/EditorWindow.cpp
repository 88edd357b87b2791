/*
 * Builds the editor's main window and ties its parts to one model. Toolbar actions, shortcuts and
 * column signals call the model, and the bridge's signals then bring the actions, the title and
 * the search field up to date. Showing the window starts an editing session with its own autosave,
 * and an accepted close or the destructor ends it; open_ records whether one is running. Questions
 * and name dialogs open without blocking, so their results arrive in callbacks after the asking
 * method has returned.
 */
#include "app/editor/EditorWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/editor/DetailColumn.h"
#include "app/editor/EditorLook.h"
#include "app/editor/EmptyListNotice.h"
#include "app/editor/EntryList.h"
#include "app/editor/GroupNameDialog.h"
#include "app/editor/HeldBackQuestion.h"
#include "app/editor/ModelBridge.h"
#include "app/editor/SaveViews.h"
#include "app/editor/Sidebar.h"
#include "app/editor/UnsavedEditsNotice.h"

namespace textorra::app::editor {

namespace {

const QString windowTitleText = QStringLiteral("Snippets bearbeiten");

// Trims blanks, tabs and the other space separators at both ends; line breaks stay.
QString trimmedSpaces(const QString& text) {
  // Separator_Space also covers the no-break space, but not line feeds, which is why line breaks
  // survive.
  const auto isBlank = [](QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
  };
  // For " A b" followed by a tab, size 5, start stops at 1 and end at 4, so mid(1, 3) gives "A b".
  // With blanks alone start reaches end, the second loop does not run and the result is empty.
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

// What the status bar says after a deletion; `titles` are those of the deleted entries.
QString deletedNotice(const std::vector<std::string>& titles) {
  if (titles.size() == 1) {
    const QString title = titles.front().empty() ? QStringLiteral("Ohne Titel")
                                                 : QString::fromStdString(titles.front());
    return QStringLiteral("„%1“ gelöscht – Strg+Z holt ihn zurück").arg(title);
  }
  return QStringLiteral("%1 Einträge gelöscht – Strg+Z holt sie zurück").arg(titles.size());
}

QAction* toolbarAction(QToolBar& toolbar, EditorIcon icon, const QString& text,
                       const QString& toolTip, const char* name) {
  QAction* action = toolbar.addAction(editorIcon(icon), text);
  action->setToolTip(toolTip);
  action->setObjectName(QLatin1String(name));
  return action;
}

}  // namespace

// The bridge is created first because the columns and the status bar are built on it. The model,
// the scheduler and the model's store are held or passed on by reference and must outlive the
// window.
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
  auto* entryColumn = new QWidget(this);
  entries_ = new EntryList(*bridge_, entryColumn);
  emptyList_ = new EmptyListNotice(*bridge_, entryColumn);
  auto* entryLayout = new QVBoxLayout(entryColumn);
  entryLayout->setContentsMargins(0, 0, 0, 0);
  entryLayout->setSpacing(0);
  entryLayout->addWidget(entries_, 1);
  entryLayout->addWidget(emptyList_, 1);
  // The column takes over the list's minimum width itself, because a layout ignores hidden widgets
  // and the column could otherwise shrink whenever the list is not shown.
  entryColumn->setMinimumWidth(entries_->minimumWidth());
  emptyList_->pairWith(*entries_);
  detail_ = new DetailColumn(*bridge_, files, this);
  sidebar_->setDragSource(entries_);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(sidebar_);
  splitter->addWidget(entryColumn);
  splitter->addWidget(detail_);
  // Only the detail column has a stretch factor, so extra width goes to it while the sidebar and
  // the entry list keep theirs.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 0);
  splitter->setStretchFactor(2, 1);
  // The first two columns take 200 + 280 = 480 pixels and the detail column gets the rest of the
  // default width.
  splitter->setSizes({200, 280, defaultWidth - 480});

  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  unsavedEdits_ = new UnsavedEditsBanner(model_, files, content);
  layout->addWidget(unsavedEdits_);
  layout->addWidget(splitter, 1);
  statusBar_ = new SaveStatusBar(*bridge_, files, content);
  layout->addWidget(statusBar_);
  setCentralWidget(content);

  buildToolbar();
  buildKeyboardCommands();
  entries_->setFocus();
  connect(emptyList_, &EmptyListNotice::newEntryRequested, this, [this] { model_.addSnippet(); });
  // Has to follow buildToolbar, which creates import_.
  connect(emptyList_, &EmptyListNotice::importRequested, import_, &QAction::trigger);

  connect(sidebar_, &Sidebar::newGroupRequested, this, &EditorWindow::showNewGroupDialog);
  connect(sidebar_, &Sidebar::renameRequested, this, &EditorWindow::showRenameDialog);
  connect(entries_, &EntryList::deleteRequested, this, &EditorWindow::requestDelete);
  // Undo and redo depend on the document and delete depends on the selection, so both signals lead
  // to the same refresh.
  connect(bridge_, &ModelBridge::documentChanged, this, &EditorWindow::refreshActions);
  connect(bridge_, &ModelBridge::selectionChanged, this, &EditorWindow::refreshActions);
  connect(bridge_, &ModelBridge::saveStateChanged, this, &EditorWindow::refreshTitle);
  // An entry that gains or loses its title changes what the title says is kept back.
  connect(bridge_, &ModelBridge::documentChanged, this, &EditorWindow::refreshTitle);
  connect(bridge_, &ModelBridge::queryChanged, this, [this] {
    const QString query = QString::fromStdString(model_.query());
    // While the user types, the query already equals the text. Setting it again would throw the
    // cursor to the end of the field, so only a query changed elsewhere is written back.
    if (search_->text() != query) {
      search_->setText(query);
    }
  });
  // The signals report later changes only; the first state has to be fetched by hand.
  refreshActions();
  refreshTitle();
}

// A window destroyed without an accepted close still has a running session, which is ended here
// while the members are alive.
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
  // Otherwise the main window's own context menu would offer to hide the toolbar.
  toolbar->setContextMenuPolicy(Qt::PreventContextMenu);

  QAction* newGroup =
      toolbarAction(*toolbar, EditorIcon::newGroup, QStringLiteral("Neue Gruppe"),
                    QStringLiteral("Neue Gruppe (Strg+Umschalt+N)"), "newGroupAction");
  newGroup->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  connect(newGroup, &QAction::triggered, this, &EditorWindow::showNewGroupDialog);
  QAction* newEntry = toolbarAction(*toolbar, EditorIcon::newEntry, QStringLiteral("Neuer Eintrag"),
                                    QStringLiteral("Neuer Eintrag (Strg+N)"), "newEntryAction");
  newEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(newEntry, &QAction::triggered, this, [this] { model_.addSnippet(); });
  import_ = toolbarAction(*toolbar, EditorIcon::import, QStringLiteral("Importieren"),
                          QStringLiteral("Einträge aus anderen Quellen übernehmen (Strg+I)"),
                          "importAction");
  import_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  // Stays disabled until setImportHandler passes in a handler that can be called.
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
                          QStringLiteral("Ausgewählte Einträge löschen (Entf in der Liste)"),
                          "deleteAction");
  connect(delete_, &QAction::triggered, this, [this] { requestDelete(model_.selection()); });

  // The expanding empty widget takes up the free width and pushes the search field to the right
  // end.
  auto* spacer = new QWidget(toolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(spacer);
  search_ = new QLineEdit(toolbar);
  search_->setObjectName(QStringLiteral("searchField"));
  search_->setPlaceholderText(QStringLiteral("Einträge suchen (Strg+F)"));
  search_->setAccessibleName(QStringLiteral("Einträge suchen"));
  search_->setClearButtonEnabled(true);
  search_->setMinimumWidth(180);
  search_->setMaximumWidth(280);
  // Filled before textChanged is connected, so taking over the model's query does not send it
  // straight back.
  search_->setText(QString::fromStdString(model_.query()));
  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { model_.setQuery(text.toStdString()); });
  toolbar->addWidget(search_);
}

// The shortcuts work only because each action is also added to the window with addAction; being
// its child is not enough.
void EditorWindow::buildKeyboardCommands() {
  // Not on the toolbar: window commands a desktop window has.
  auto* find = new QAction(QStringLiteral("Suchen"), this);
  find->setObjectName(QStringLiteral("findAction"));
  find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  connect(find, &QAction::triggered, this, [this] {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
  });
  addAction(find);
  auto* closeWindow = new QAction(QStringLiteral("Schließen"), this);
  closeWindow->setObjectName(QStringLiteral("closeAction"));
  closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  connect(closeWindow, &QAction::triggered, this, &QWidget::close);
  addAction(closeWindow);
}

// With "abc" in the focused search field the first Escape empties it, which also clears the
// model's query through textChanged, and the second closes the window. The close still passes
// through closeEvent and can be refused there. Escape with a modifier goes to the base class.
void EditorWindow::keyPressEvent(QKeyEvent* event) {
  // Reaches here only when the focused control has no use for Escape.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (search_->hasFocus() && !search_->text().isEmpty()) {
      search_->clear();  // a search is given up first, as in a desktop's search fields
    } else {
      close();
    }
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// An empty function is allowed and switches importing off again, in the toolbar as well as in the
// empty list's notice.
void EditorWindow::setImportHandler(std::function<void()> handler) {
  importHandler_ = std::move(handler);
  import_->setEnabled(static_cast<bool>(importHandler_));
  emptyList_->setImportAvailable(static_cast<bool>(importHandler_));
}

// Gives the button the toolbar made for the import action, or null if the toolbar is not found by
// its object name.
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

// Deletes at once unless keychainIDs finds entries among the ids; in that case the deletion waits
// for the answer.
void EditorWindow::requestDelete(const std::set<std::string>& ids) {
  if (ids.empty()) {
    return;
  }
  if (model_.keychainIDs(ids).empty()) {
    deleteNow(ids);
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
  // The ids are captured by value because the answer comes after this method has returned. The
  // entries asked about are deleted even if the selection has changed by then; any other button
  // leaves the model alone.
  connect(box, &QMessageBox::buttonClicked, this, [this, ids, remove](QAbstractButton* clicked) {
    if (clicked == remove) {
      deleteNow(ids);
    }
  });
  box->open();
}

// Titles are collected before the deletion, while the entries are still in the document. Ids that
// match no entry add no title, and without titles there is no notice.
void EditorWindow::deleteNow(const std::set<std::string>& ids) {
  std::vector<std::string> titles;
  for (const SnippetRef& snippet : model_.document().snippets) {
    if (ids.contains(snippet->id)) {
      titles.push_back(snippet->title);
    }
  }
  model_.deleteSnippets(ids);
  if (!titles.empty()) {
    statusBar_->showNotice(deletedNotice(titles));
  }
}

// Does nothing for an id the model no longer knows. Otherwise the entry is made visible, then
// selected, and only then focused.
void EditorWindow::returnToEntry(const std::string& id) {
  if (!model_.snippet(id)) {
    return;
  }
  const std::vector<SnippetRef> visible = model_.visibleSnippets();
  if (std::none_of(visible.begin(), visible.end(),
                   [&](const SnippetRef& snippet) { return snippet->id == id; })) {
    // A search or a group that hides the entry gives way.
    model_.setQuery({});
    model_.setFilter(GroupFilter::all());
  }
  model_.setSelection({id});
  // Flushed between selecting and focusing, since focusTitle works on the entry the detail column
  // is showing.
  bridge_->flush();
  detail_->focusTitle();
}

void EditorWindow::showNewGroupDialog() {
  auto* dialog = new GroupNameDialog(GroupNameDialog::Purpose::create, QString(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The name is read while accepted is being handled; the dialog deletes itself only once control
  // is back in the event loop.
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    const QString title = trimmedSpaces(dialog->name());
    // A name of blanks alone creates no group. Otherwise the new id goes straight into the filter,
    // so the list switches to the new group.
    if (!title.isEmpty()) {
      const std::string id = model_.addGroup(title.toStdString());
      model_.setFilter(GroupFilter::group(id));
    }
  });
  dialog->open();
}

void EditorWindow::showRenameDialog(const QString& groupID, const QString& title) {
  auto* dialog = new GroupNameDialog(GroupNameDialog::Purpose::rename, title, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog, groupID] {
    // The trimmed name only decides; the title keeps its blanks as typed.
    const QString typed = dialog->name();
    // " Mail " trims to "Mail", which is not empty, so the group is renamed to " Mail " with its
    // blanks. Three blanks trim to nothing and the old title stays.
    if (!trimmedSpaces(typed).isEmpty()) {
      model_.renameGroup(groupID.toStdString(), typed.toStdString());
    }
  });
  dialog->open();
}

void EditorWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored, and do not begin a new session.
  if (open_ || event->spontaneous()) {
    return;
  }
  // Listeners of appeared run before the model is told of the reload, and autosave is created
  // last, once both are done. Each opening gets a new autosave object.
  open_ = true;
  unsavedEdits_->refresh();
  Q_EMIT appeared();
  model_.storeDidReload();
  autosave_ = std::make_unique<EditorAutosave>(model_, scheduler_);
}

// May be passed twice for one closing: the first pass is refused while entries are held back, and
// the second comes from the discard answer. A window without a running session skips the question.
void EditorWindow::closeEvent(QCloseEvent* event) {
  if (open_) {
    // A new entry that holds nothing goes without a word; one that waits for its title
    // is not given up without asking.
    model_.dropEmptyNewEntries();
    if (!model_.heldBackIDs().empty()) {
      event->ignore();
      // Closing again while the question is still up does not open a second one.
      if (!heldBackQuestion_) {
        heldBackQuestion_ = askAboutHeldBack(model_, this, [this](HeldBackAnswer answer) {
          if (answer == HeldBackAnswer::discard) {
            model_.discardHeldBack();
            // Starts the closing afresh, since the first event was ignored and is long over.
            close();
            return;
          }
          // The ids are read again because the model may have changed while the question was open;
          // the first one still waiting is shown.
          const std::vector<std::string> waiting = model_.heldBackIDs();
          if (!waiting.empty()) {
            returnToEntry(waiting.front());
          }
        });
      }
      return;
    }
  }
  QMainWindow::closeEvent(event);
  // The session ends only if the base class accepted the close, and open_ keeps it from ending
  // twice.
  if (event->isAccepted() && open_) {
    disappear();
  }
}

// Autosave is stopped before the model finishes editing, so it no longer acts on what that
// changes. open_ is cleared before disappeared is emitted, so a listener that shows the window
// again gets a new session.
void EditorWindow::disappear() {
  autosave_.reset();
  open_ = false;
  model_.finishEditing();
  Q_EMIT disappeared();
}

}  // namespace textorra::app::editor
