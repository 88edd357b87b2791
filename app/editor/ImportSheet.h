#pragma once

// The import sheet: a window-modal dialog over the editor window that lists what one load
// found, lets the user tick entries and choose where they go, and imports the ticked ones
// through the editor model as one undoable step. Escape closes it without importing,
// Return imports.

#include <QDialog>
#include <vector>

#include "app/editor/ImportSheetModel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace textorra::app::editor {

class ImportCandidateRows;

class ImportSheet : public QDialog {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 640;
  static constexpr int sheetHeight = 520;

  // `model` must outlive the sheet.
  ImportSheet(ImportRequest request, EditorModel& model, QWidget* parent = nullptr);

 private:
  QWidget* makeHeading();
  QWidget* makeContent();
  QWidget* makeFooter();
  void fillTargets();
  void documentChanged();
  void refreshFooter();
  void importTicked();

  ImportSheetModel sheet_;
  ImportCandidateRows* rows_;
  std::vector<ImportSheetModel::TargetOption> targets_;
  QComboBox* target_ = nullptr;
  QLineEdit* groupName_ = nullptr;
  QPushButton* import_ = nullptr;
};

}  // namespace textorra::app::editor
