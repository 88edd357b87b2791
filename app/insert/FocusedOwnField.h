#pragma once

// Our own text fields that the picker fills: a field is marked once when it is made, and
// the picker's shortcut finds it through Qt's keyboard focus. Main thread only.

#include <optional>

#include "app/insert/OwnField.h"

class QWidget;

namespace textorra::app {

// Lets the picker fill `field` (a line edit or text edit) while it has the keyboard.
void acceptPickerInsertion(QWidget& field);

class FocusedOwnField final : public OwnFields {
 public:
  std::optional<OwnField> focused() override;
};

}  // namespace textorra::app
