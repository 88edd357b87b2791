#pragma once

// The form-fill panel's widgets as a user sees them: the panel on screen, the tick of a
// field's row, its buttons.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QWidget>
#include <string>

namespace textorra::testing {

// The form-fill panel's view while it is shown; null otherwise.
inline QWidget* formPanel() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* view = window->objectName() == "formFillPanel"
                     ? window
                     : window->findChild<QWidget*>(QStringLiteral("formFillPanel"));
    if (view != nullptr && view->isVisible()) {
      return view;
    }
  }
  return nullptr;
}

// The tick of the panel's row for `fieldID`; null without panel or row.
inline QCheckBox* tick(const std::string& fieldID) {
  QWidget* panel = formPanel();
  auto* row =
      panel ? panel->findChild<QWidget*>(QString::fromStdString("row:" + fieldID)) : nullptr;
  return row ? row->findChild<QCheckBox*>(QStringLiteral("tick")) : nullptr;
}

inline bool ticked(const std::string& fieldID) {
  QCheckBox* box = tick(fieldID);
  return box != nullptr && box->isChecked();
}

// The panel's button "fill" or "cancel"; null without panel.
inline QPushButton* panelButton(const char* name) {
  QWidget* panel = formPanel();
  return panel ? panel->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

}  // namespace textorra::testing
