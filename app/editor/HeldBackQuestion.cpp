#include "app/editor/HeldBackQuestion.h"

#include <QApplication>
#include <QPushButton>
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
  QObject::connect(
      box, &QMessageBox::buttonClicked, box,
      [discard, answered = std::move(answered)](QAbstractButton* clicked) {
        answered(clicked == discard ? HeldBackAnswer::discard : HeldBackAnswer::backToEntry);
      });
  askWithSafeDefault(*box, *back, parent);
  return box;
}

namespace {

// Saves what is left; quits when that worked, asks first when it did not.
void quitAfterSaving(EditorModel& model, QWidget* parent, std::function<void()> backToEditor,
                     std::function<void()> quit) {
  model.save();
  const auto answered = [backToEditor = std::move(backToEditor), quit](UnsavableAnswer answer) {
    if (answer == UnsavableAnswer::quitAnyway) {
      quit();
    } else {
      backToEditor();
    }
  };
  if (askAboutUnsavable(model, parent, answered) == nullptr) {
    quit();
  }
}

}  // namespace

void quitAfterAsking(EditorModel& model, QWidget* parent,
                     std::function<void(const std::string& id)> backToEntry,
                     std::function<void()> backToEditor, std::function<void()> quit) {
  // Asked already: the question comes to the front instead of a second one.
  for (QWidget* shown : QApplication::topLevelWidgets()) {
    if ((shown->objectName() == QLatin1String("heldBackQuestion") ||
         shown->objectName() == QLatin1String("unsavableEditsQuestion")) &&
        shown->isVisible()) {
      shown->raise();
      shown->activateWindow();
      return;
    }
  }
  model.dropEmptyNewEntries();
  const auto answered = [&model, parent, backToEntry = std::move(backToEntry), backToEditor,
                         quit](HeldBackAnswer answer) {
    if (answer == HeldBackAnswer::discard) {
      model.discardHeldBack();
      quitAfterSaving(model, parent, backToEditor, quit);
      return;
    }
    const std::vector<std::string> waiting = model.heldBackIDs();
    if (!waiting.empty()) {
      backToEntry(waiting.front());
    }
  };
  if (askAboutHeldBack(model, parent, answered) == nullptr) {
    quitAfterSaving(model, parent, std::move(backToEditor), std::move(quit));
  }
}

void quitAfterAsking(EditorModel& model, AppWindows& windows, std::function<void()> quit) {
  QWidget* editor = windows.window("editor");
  quitAfterAsking(
      model, editor != nullptr && editor->isVisible() ? editor : nullptr,
      [&windows](const std::string& id) {
        windows.showEditor();
        if (auto* shown = qobject_cast<EditorWindow*>(windows.window("editor"))) {
          shown->returnToEntry(id);
        }
      },
      // The editor's banner says what keeps the edits from being saved.
      [&windows] { windows.showEditor(); }, std::move(quit));
}

}  // namespace textorra::app::editor
