/*
 * Asks whether to quit although edits could not be saved, and words the question from the model's
 * state. askAboutUnsavable collects the titles, the reason and what will become of the edits;
 * unsavableEditsDetail turns them into one text and needs no dialog for it. The answer arrives
 * later through the callback, while the box is returned to the caller at once.
 */
#include "app/editor/UnsavableEditsQuestion.h"

#include <QPushButton>
#include <utility>

#include "app/editor/EditorQuestion.h"

namespace textorra::app::editor {
namespace {

// Named one by one up to this many; more are counted.
constexpr std::size_t kNamedTitles = 3;

// A title of nothing but spaces counts as missing and appears as „Ohne Titel“.
QString quoted(const std::string& title) {
  const QString shown = QString::fromStdString(title).trimmed();
  return QStringLiteral("„%1“").arg(shown.isEmpty() ? QStringLiteral("Ohne Titel") : shown);
}

}  // namespace

QString unsavableEditsDetail(const std::vector<std::string>& titles, const std::string& reason,
                             EditorModel::UnsavedKeeping keeping) {
  QString what;
  // Unsaved edits without an affected entry are described as changes to the groups.
  if (titles.empty()) {
    what = QStringLiteral("Änderungen an den Gruppen");
  } else if (titles.size() <= kNamedTitles) {
    for (std::size_t index = 0; index < titles.size(); ++index) {
      if (index > 0) {
        // The last name is joined with "und", the ones before with commas: three titles read as
        // „A“, „B“ und „C“.
        what += index + 1 == titles.size() ? QStringLiteral(" und ") : QStringLiteral(", ");
      }
      what += quoted(titles[index]);
    }
  } else {
    for (std::size_t index = 0; index + 1 < kNamedTitles; ++index) {
      what += (index > 0 ? QStringLiteral(", ") : QString()) + quoted(titles[index]);
    }
    // Two titles are named and the others counted: five titles give „A“, „B“ und 3 weitere
    // Einträge. This branch needs at least four titles, so the rest is at least 2 and the plural
    // fits.
    const std::size_t rest = titles.size() - (kNamedTitles - 1);
    what += QStringLiteral(" und %1 weitere Einträge").arg(rest);
  }
  QString after;
  switch (keeping) {
    case EditorModel::UnsavedKeeping::lasting:
      after = QStringLiteral(
          "Mit „Trotzdem beenden“ werden die Änderungen in einer eigenen Datei abgelegt; der "
          "nächste Start sagt, wo sie liegen.");
      break;
    case EditorModel::UnsavedKeeping::untilLogout:
      after = QStringLiteral(
          "Mit „Trotzdem beenden“ landen die Änderungen nur im Arbeitsspeicher und bleiben "
          "nur bis zum Abmelden erhalten; der nächste Start sagt, wo sie liegen.");
      break;
    case EditorModel::UnsavedKeeping::nowhere:
      after = QStringLiteral(
          "Mit „Trotzdem beenden“ gehen die Änderungen verloren: Sie lassen sich nirgends "
          "ablegen.");
      break;
  }
  return QStringLiteral("Nicht gespeichert: %1.\nGrund: %2\n\n%3")
      .arg(what, QString::fromStdString(reason), after);
}

// Returns null without calling the callback when there are no unsaved edits, so the caller must go
// on by itself in that case.
QMessageBox* askAboutUnsavable(const EditorModel& model, QWidget* parent,
                               std::function<void(UnsavableAnswer)> answered) {
  if (!model.isDirty()) {
    return nullptr;
  }
  const EditorSaveStatus& status = model.saveStatus();
  // The status holds a message to quote when the save failed; otherwise a general sentence stands
  // in as the reason.
  const std::string reason = status.kind == EditorSaveStatus::Kind::failed
                                 ? status.message
                                 : "Das Speichern ist nicht gelungen.";
  const QString question = QStringLiteral("Änderungen lassen sich nicht speichern");
  auto* box =
      new QMessageBox(QMessageBox::Warning, question, question, QMessageBox::NoButton, parent);
  box->setObjectName(QStringLiteral("unsavableEditsQuestion"));
  box->setInformativeText(
      unsavableEditsDetail(model.unsavedTitles(), reason, model.unsavedEditsKeeping()));
  QPushButton* back = box->addButton(QStringLiteral("Zurück"), QMessageBox::RejectRole);
  QPushButton* quit =
      box->addButton(QStringLiteral("Trotzdem beenden"), QMessageBox::DestructiveRole);
  QObject::connect(
      box, &QMessageBox::buttonClicked, box,
      [quit, answered = std::move(answered)](QAbstractButton* clicked) {
        // Just the quit button counts as consent; a click reported for another button means going
        // back.
        answered(clicked == quit ? UnsavableAnswer::quitAnyway : UnsavableAnswer::back);
      });
  askWithSafeDefault(*box, *back, parent);
  return box;
}

}  // namespace textorra::app::editor
