/*
 * Shows one browser's access status and starts a request for access when its button is clicked.
 * The row keeps only three flags of its own; the status comes from the shared permissions, and
 * showStatus turns both into text, colour and button through browserAccessLook. It runs after
 * every change: at construction, on the permissions' signal, and at the start and end of a
 * request. Browsers are watched only between showEvent and hideEvent.
 */
#include "app/settings/BrowserAccessRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "app/settings/BrowserAccessLook.h"
#include "app/shell/Brand.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

BrowserAccessRow::BrowserAccessRow(BrowserAutomation::Browser browser, Permissions& permissions,
                                   QWidget* parent)
    : QWidget(parent),
      browser_(std::move(browser)),
      permissions_(permissions),
      status_(new QLabel(this)),
      button_(new QPushButton(this)),
      failure_(new QLabel(this)) {
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QHBoxLayout;
  layout->addWidget(new QLabel(QString::fromStdString(browser_.name), this), 1);
  layout->addWidget(status_, 0, Qt::AlignVCenter);
  layout->addWidget(button_, 0, Qt::AlignVCenter);
  rows->addLayout(layout);
  failure_->setObjectName(QStringLiteral("failure"));
  failure_->setWordWrap(true);
  failure_->setFont(textStyles::caption(font()));
  failure_->setVisible(false);
  rows->addWidget(failure_);
  button_->setAccessibleDescription(QString::fromStdString(browser_.name));
  connect(button_, &QPushButton::clicked, this, &BrowserAccessRow::request);
  connect(bridge(permissions_.browserStatusChanged(), this), &SignalBridge::changed, this,
          &BrowserAccessRow::showStatus);
  showStatus();
}

// A browser missing from the shared map counts as not running, for which the row offers the
// request button.
AutomationStatus BrowserAccessRow::status() const {
  const auto& statuses = permissions_.browserStatus();
  const auto found = statuses.find(browser_.bundleID);
  return found == statuses.end() ? AutomationStatus::notRunning() : found->second;
}

void BrowserAccessRow::request() {
  // One request at a time for each row; asking_ is reset only by the callback of the running one.
  if (asking_) {
    return;
  }
  asking_ = true;
  notStarted_ = false;
  // Shown before the request begins, so the button is already disabled with its waiting text and
  // an earlier failure message is gone.
  showStatus();
  // The request runs to its end even when the row goes away meanwhile; only a row that
  // still exists is told it has finished.
  QPointer<BrowserAccessRow> row(this);
  Permissions* permissions = &permissions_;
  // The zero timer lets the click handler return before the request starts. It has no context
  // object, so it fires even if the row has been deleted; the lambda therefore holds a copy of the
  // browser and a pointer to the permissions instead of using `this`.
  QTimer::singleShot(0, [row, permissions, browser = browser_] {
    permissions->requestBrowserAccess(browser, [row](Permissions::BrowserRequest outcome) {
      // QPointer becomes null when the row is destroyed, and the outcome is then dropped.
      if (row != nullptr) {
        row->asking_ = false;
        row->notStarted_ = outcome == Permissions::BrowserRequest::notStarted;
        row->showStatus();
      }
    });
  });
}

void BrowserAccessRow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The connection is kept in watch_ so that hideEvent can end it.
  watch_ = permissions_.watchBrowsers();
}

void BrowserAccessRow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  watch_.disconnect();
}

void BrowserAccessRow::showStatusColour() {
  // Secondary text is a role of the palette; the green is chosen for the palette's window
  // colour, so it is chosen again when the palette changes.
  status_->setForegroundRole(granted_ ? QPalette::Link : QPalette::PlaceholderText);
  // Works on a copy of the label's palette, so the changed Link and PlaceholderText colours stay
  // with this label. Link merely carries the green here; showStatusColour picks the role by
  // granted_.
  QPalette palette = status_->palette();
  palette.setColor(QPalette::Link, grantedColor(this->palette()));
  // The palette's own placeholder colour may be too faint to read.
  palette.setColor(QPalette::PlaceholderText, textStyles::secondary(this->palette()));
  status_->setPalette(palette);
  textStyles::setTextColor(*failure_, colors::warning(this->palette()));
}

void BrowserAccessRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The colours are set on the child labels, not on the row, so handling the change does not cause
  // another palette change of the row itself.
  if (event->type() == QEvent::PaletteChange) {
    showStatusColour();
  }
}

void BrowserAccessRow::showStatus() {
  // The browser's name is passed only after a failed start; browserAccessLook builds the failure
  // text from it.
  const BrowserAccessLook look = browserAccessLook(
      status(), asking_, notStarted_ ? std::optional(browser_.name) : std::nullopt);
  status_->setText(look.statusText);
  // Must be set before showStatusColour, which chooses the text's role from it.
  granted_ = look.granted;
  showStatusColour();
  button_->setVisible(look.control == BrowserAccessLook::Control::request);
  button_->setText(look.buttonTitle);
  button_->setEnabled(look.buttonEnabled);
  failure_->setText(look.failure);
  // A hidden label takes no room in the layout, so a row without a failure stays one line high.
  failure_->setVisible(!look.failure.isEmpty());
}

}  // namespace textorra::app
