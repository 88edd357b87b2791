/*
 * Stands between the wish to quit and the quit itself, so that edits are not dropped without the
 * user's word. A quit runs in two stages: first the entries without a title are asked about, then
 * the rest is saved and, if some of it cannot be, asked about too. The questions do not block: the
 * callbacks handed along carry on once a button is clicked. A property on the open question
 * records that a quit hangs on its answer, which keeps a repeated quit from hooking in twice.
 */
#include "app/editor/HeldBackQuestion.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <utility>

#include "app/editor/EditorQuestion.h"
#include "app/editor/EditorWindow.h"
#include "app/editor/UnsavableEditsQuestion.h"
#include "app/shell/AppWindows.h"

namespace textorra::app::editor {

QMessageBox* askAboutHeldBack(const EditorModel& model, QWidget* parent,
                              std::function<void(HeldBackAnswer)> answered) {
  const std::size_t waiting = model.heldBackIDs().size();
  if (waiting == 0) {
    return nullptr;
  }
  const QString question =
      waiting == 1
          ? QStringLiteral("„Ohne Titel“ ist noch nicht gespeichert")
          : QStringLiteral("%1 Einträge ohne Titel sind noch nicht gespeichert").arg(waiting);
  auto* box =
      new QMessageBox(QMessageBox::Warning, question, question, QMessageBox::NoButton, parent);
  box->setObjectName(QStringLiteral("heldBackQuestion"));
  box->setInformativeText(
      waiting == 1 ? QStringLiteral("Ein Eintrag wird erst gespeichert, wenn er einen Titel hat. "
                                    "Mit „Verwerfen“ gehen seine ungespeicherten Änderungen "
                                    "verloren.")
                   : QStringLiteral("Einträge werden erst gespeichert, wenn sie einen Titel haben. "
                                    "Mit „Verwerfen“ gehen ihre ungespeicherten Änderungen "
                                    "verloren."));
  QPushButton* back = box->addButton(QStringLiteral("Zurück zum Eintrag"), QMessageBox::RejectRole);
  QPushButton* discard = box->addButton(QStringLiteral("Verwerfen"), QMessageBox::DestructiveRole);
  // Only a click on „Verwerfen“ counts as discarding; a click on the other button is taken as
  // going back, so the edits stay.
  QObject::connect(
      box, &QMessageBox::buttonClicked, box,
      [discard, answered = std::move(answered)](QAbstractButton* clicked) {
        answered(clicked == discard ? HeldBackAnswer::discard : HeldBackAnswer::backToEntry);
      });
  askWithSafeDefault(*box, *back, parent);
  return box;
}

namespace {

// Set on a question whose answer a quit waits for: the quit's own questions, and one the
// editor asked before the quit came.
constexpr const char* kQuitWaits = "textorraQuitWaits";

// Saves what is left; quits when that worked, asks first when it did not.
void quitAfterSaving(EditorModel& model, QWidget* parent, std::function<void()> backToEditor,
                     std::function<void()> quit) {
  // Saving comes first, so that the question is only about what could not be saved. A null box is
  // taken as nothing to ask, and the quit runs at once; `quit` is copied into the answer because
  // that path still needs it.
  model.save();
  const auto answered = [backToEditor = std::move(backToEditor), quit](UnsavableAnswer answer) {
    if (answer == UnsavableAnswer::quitAnyway) {
      quit();
    } else {
      backToEditor();
    }
  };
  if (QMessageBox* box = askAboutUnsavable(model, parent, answered)) {
    box->setProperty(kQuitWaits, true);
  } else {
    quit();
  }
}

// A dialog is a window of its own even with a parent, so the top-level widgets include it. The
// visibility test passes over a question already closed but not yet deleted.
QMessageBox* openQuestion() {
  for (QWidget* shown : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(shown);
    if (box != nullptr &&
        (box->objectName() == QLatin1String("heldBackQuestion") ||
         box->objectName() == QLatin1String("unsavableEditsQuestion")) &&
        box->isVisible()) {
      return box;
    }
  }
  return nullptr;
}

}  // namespace

void quitAfterAsking(EditorModel& model, QWidget* parent,
                     std::function<void(const std::string& id)> backToEntry,
                     std::function<void()> backToEditor, std::function<void()> quit) {
  // Asked already: the question comes to the front instead of a second one.
  if (QMessageBox* asked = openQuestion()) {
    asked->raise();
    asked->activateWindow();
    // An unset property reads as false. A second quit while the question is open finds it true, so
    // only one continuation is connected here.
    if (!asked->property(kQuitWaits).toBool()) {
      // The editor asked it on its own: once answered, the quit goes on, unless the answer
      // was to go back.
      asked->setProperty(kQuitWaits, true);
      QObject::connect(
          asked, &QMessageBox::buttonClicked, qApp,
          [asked, &model, window = QPointer<QWidget>(parent), backToEntry, backToEditor,
           quit](QAbstractButton* clicked) {
            if (asked->buttonRole(clicked) != QMessageBox::DestructiveRole) {
              return;
            }
            // After the editor has taken the answer and the question has gone.
            QTimer::singleShot(0, qApp, [&model, window, backToEntry, backToEditor, quit] {
              // The window may have been hidden or destroyed while the answer was being handled;
              // the next question then opens without a parent.
              QWidget* over = window != nullptr && window->isVisible() ? window.data() : nullptr;
              quitAfterAsking(model, over, backToEntry, backToEditor, quit);
            });
          });
    }
    return;
  }
  // Has to run before askAboutHeldBack counts the waiting entries, so that the ones dropped here
  // are not asked about.
  model.dropEmptyNewEntries();
  const auto answered = [&model, parent, backToEntry = std::move(backToEntry), backToEditor,
                         quit](HeldBackAnswer answer) {
    if (answer == HeldBackAnswer::discard) {
      model.discardHeldBack();
      quitAfterSaving(model, parent, backToEditor, quit);
      return;
    }
    // Read again on answering, as the entries may have changed while the question was open; with
    // none left there is nothing to go back to.
    const std::vector<std::string> waiting = model.heldBackIDs();
    if (!waiting.empty()) {
      backToEntry(waiting.front());
    }
  };
  if (QMessageBox* box = askAboutHeldBack(model, parent, answered)) {
    box->setProperty(kQuitWaits, true);
  } else {
    quitAfterSaving(model, parent, std::move(backToEditor), std::move(quit));
  }
}

void quitAfterAsking(EditorModel& model, AppWindows& windows, std::function<void()> quit) {
  QWidget* editor = windows.window("editor");
  quitAfterAsking(
      model, editor != nullptr && editor->isVisible() ? editor : nullptr,
      [&windows](const std::string& id) {
        // Comes before the lookup, so that a window opened by this call is found. `windows` is
        // held by reference and must outlive the question.
        windows.showEditor();
        if (auto* shown = qobject_cast<EditorWindow*>(windows.window("editor"))) {
          shown->returnToEntry(id);
        }
      },
      // The editor's banner says what keeps the edits from being saved.
      [&windows] { windows.showEditor(); }, std::move(quit));
}

}  // namespace textorra::app::editor
