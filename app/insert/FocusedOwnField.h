#pragma once

// Our own text fields that the picker fills: a field is marked once when it is made, and
// the picker's shortcut finds it through Qt's keyboard focus in the window the desktop has
// made the active one. Main thread only.

#include <optional>

#include "app/insert/OwnField.h"
#include "platform/workspace/Workspace.h"

class QWidget;

namespace textorra::app {

// Lets the picker fill `field` (a line edit or text edit) while it has the keyboard.
void acceptPickerInsertion(QWidget& field);

class FocusedOwnField final : public OwnFields {
 public:
  // `workspace` must outlive this object.
  explicit FocusedOwnField(platform::Workspace& workspace) : workspace_(workspace) {}

  std::optional<OwnField> focused() override;
  bool windowInFront() override { return activeWindow() != nullptr; }

 private:
  // Our window that the desktop has made the active one, other than a panel; null when
  // another application's window is active.
  QWidget* activeWindow();
  // `window` of ours as a target of the workspace.
  static platform::RunningApplication ownWindow(const QWidget& window);

  platform::Workspace& workspace_;
};

}  // namespace textorra::app
