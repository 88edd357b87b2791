#pragma once

// The dialog in which the user picks an installed application for the excluded list.

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace/linux/ApplicationIdentity.h"

class QLineEdit;
class QListWidget;

namespace textorra::app {

class ApplicationPicker : public QDialog {
  Q_OBJECT

 public:
  // `applications` in the order to list them.
  ApplicationPicker(const std::vector<platform::x11::DesktopEntry>& applications, QWidget* parent);

  // The id of the application chosen; none when nothing is selected.
  std::optional<std::string> chosenID() const;

 private:
  void filter(const QString& text);

  QLineEdit* search_;
  QListWidget* list_;
};

}  // namespace textorra::app
