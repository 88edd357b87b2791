/*
 * Shows a login item as a check box with an error line beneath. The box is a view of the item's
 * state: a click goes to the item first, and the box is then set from what the item reports.
 */
#include "app/settings/LaunchAtLoginToggle.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/settings/SettingsLook.h"

namespace textorra::app {

LaunchAtLoginToggle::LaunchAtLoginToggle(const LoginItem& item, QWidget* parent)
    : QWidget(parent),
      item_(item),
      toggle_(new QCheckBox(QStringLiteral("Beim Anmelden starten"), this)),
      error_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  toggle_->setObjectName(QStringLiteral("launchAtLogin"));
  layout->addWidget(toggle_);
  error_->setObjectName(QStringLiteral("launchAtLoginError"));
  settingsLook::makeWarning(*error_);
  error_->hide();
  layout->addWidget(error_);
  reread();
  // `clicked` is the user's change only; rereading sets the box without it.
  connect(toggle_, &QCheckBox::clicked, this, &LaunchAtLoginToggle::change);
}

void LaunchAtLoginToggle::showEvent(QShowEvent* event) {
  reread();
  QWidget::showEvent(event);
}

// After a failed change the reread puts the box back to the real state, while the message stays
// until the next click. A success clears and hides it.
void LaunchAtLoginToggle::change(bool on) {
  const auto failure = item_.set(on);
  error_->setText(failure ? QString::fromStdString(*failure) : QString());
  error_->setVisible(failure.has_value());
  reread();
}

void LaunchAtLoginToggle::reread() {
  // Holds back the box's own signals, so listeners to its toggled state do not take a reread for a
  // change.
  const QSignalBlocker blocker(toggle_);
  toggle_->setChecked(item_.isEnabled());
}

}  // namespace textorra::app
