#pragma once

// The dialogs "Neue Gruppe" and "Gruppe umbenennen": a window-modal dialog over the editor
// with a heading, the field "Name" and two plain buttons, the confirming one the default
// (Return), "Abbrechen" on Escape. What the name does is the caller's.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace textorra::app::editor {

class GroupNameDialog : public QDialog {
  Q_OBJECT

 public:
  enum class Purpose { create, rename };

  // `name` prefills the field, selected.
  GroupNameDialog(Purpose purpose, const QString& name, QWidget* parent);

  QString name() const;
  void setName(const QString& name);

 private:
  QLineEdit* name_;
  QPushButton* confirm_;
};

}  // namespace textorra::app::editor
