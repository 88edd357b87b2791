#pragma once

// The row "Beim Anmelden starten": shows whether the login item is on, as the file says
// after each change and each time the row comes on screen, with the last failure below.

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include "app/settings/LoginItem.h"

namespace textorra::app {

class LaunchAtLoginToggle final : public QWidget {
  Q_OBJECT

 public:
  // `item` must outlive the row.
  explicit LaunchAtLoginToggle(const LoginItem& item, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void change(bool on);
  void reread();

  const LoginItem& item_;
  QCheckBox* toggle_;
  QLabel* error_;
};

}  // namespace textorra::app
