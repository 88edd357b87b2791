/*
 * Builds one dialog that serves both for creating and for renaming a group. It only collects the
 * text: the caller shows it, waits for it to be accepted, reads name() and makes the change
 * itself.
 */
#include "app/editor/GroupNameDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editor/EditorLook.h"
#include "app/shell/TextStyles.h"

namespace textorra::app::editor {

namespace {

constexpr int dialogWidth = 380;

}  // namespace

GroupNameDialog::GroupNameDialog(Purpose purpose, const QString& name, QWidget* parent)
    : QDialog(parent) {
  // Decides the title, object name, explanation and confirm label; everything else is shared by
  // both purposes.
  const bool creating = purpose == Purpose::create;
  const QString title =
      creating ? QStringLiteral("Neue Gruppe") : QStringLiteral("Gruppe umbenennen");
  setObjectName(creating ? QStringLiteral("newGroupDialog") : QStringLiteral("renameGroupDialog"));
  setWindowTitle(title);
  // Blocks the parent window only, not the application's other windows.
  setWindowModality(Qt::WindowModal);
  setMinimumWidth(dialogWidth);

  auto* heading = new QLabel(title, this);
  QFont headline = heading->font();
  headline.setBold(true);
  headline.setPointSizeF(headline.pointSizeF() + 2);
  heading->setFont(headline);
  auto* explanation =
      new QLabel(creating ? QStringLiteral("Einträge lassen sich danach auf die Gruppe ziehen.")
                          : QStringLiteral("Die Einträge der Gruppe bleiben, wo sie sind."),
                 this);
  explanation->setWordWrap(true);
  explanation->setFont(calloutFont(explanation->font()));
  textStyles::setTextColor(*explanation, textStyles::secondary(palette()));

  name_ = new QLineEdit(name, this);
  name_->setObjectName(QStringLiteral("groupNameField"));
  name_->setAccessibleName(QStringLiteral("Name"));
  // Typing replaces the old name at once when renaming; with an empty field this has no effect.
  name_->selectAll();
  auto* form = new QFormLayout;
  form->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Name"), this);
  label->setBuddy(name_);
  form->addRow(label, name_);

  // Plain buttons, no stock icons, as in the editor's other dialogs.
  auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  // Push buttons in a dialog are auto-default, so a focused cancel button would otherwise take
  // over as the default one.
  cancel->setAutoDefault(false);
  confirm_ =
      new QPushButton(creating ? QStringLiteral("Anlegen") : QStringLiteral("Umbenennen"), this);
  confirm_->setObjectName(QStringLiteral("confirmButton"));
  // Return in the name field triggers this button.
  confirm_->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Accepts whatever the field holds, blank text included, so judging the name is left to the
  // caller.
  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 16);
  layout->setSpacing(10);
  layout->addWidget(heading);
  layout->addWidget(explanation);
  layout->addSpacing(4);
  layout->addLayout(form);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // Set before the dialog is shown; the field receives the keyboard once the window becomes
  // active.
  name_->setFocus();
}

// The text exactly as typed, with surrounding blanks.
QString GroupNameDialog::name() const {
  return name_->text();
}

// Replaces the text and drops the selection made in the constructor, so further typing is added at
// the end.
void GroupNameDialog::setName(const QString& name) {
  name_->setText(name);
}

}  // namespace textorra::app::editor
