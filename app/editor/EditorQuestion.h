#pragma once

// How the editor asks a question that has a safe answer and a destructive one.

class QMessageBox;
class QPushButton;
class QWidget;

namespace textorra::app::editor {

// Shows `box` with `back` as the answer Return and Escape give: window-modal over `parent`,
// or, asked from the tray with no window open (`parent` null), as a window of its own in
// front. The box deletes itself once closed.
void askWithSafeDefault(QMessageBox& box, QPushButton& back, QWidget* parent);

}  // namespace textorra::app::editor
