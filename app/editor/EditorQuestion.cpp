/*
 * Sets up and shows a question without waiting for the answer, so callers must connect to the
 * box's signals.
 */
#include "app/editor/EditorQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace textorra::app::editor {

void askWithSafeDefault(QMessageBox& box, QPushButton& back, QWidget* parent) {
  box.setDefaultButton(&back);
  box.setEscapeButton(&back);
  // Needs a box created with new.
  box.setAttribute(Qt::WA_DeleteOnClose);
  if (parent != nullptr) {
    box.open();  // window-modal over the editor
  } else {
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.raise();
    box.activateWindow();
  }
}

}  // namespace textorra::app::editor
