#pragma once

// Chooses the file to import with the desktop's open dialog, window-modal over a window.

#include "app/editor/ImportLoader.h"

class QWidget;

namespace textorra::app::editor {

class ImportFileDialog final : public ImportFilePicker {
 public:
  // `parent` must outlive the picker.
  explicit ImportFileDialog(QWidget& parent) : parent_(parent) {}

  void pickFile(const std::vector<std::string>& nameFilters, Chosen chosen) override;

 private:
  QWidget& parent_;
};

}  // namespace textorra::app::editor
