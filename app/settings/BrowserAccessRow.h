#pragma once

// One supported browser: whether the page host may be read from it, and the one step that
// fits. Reads the status from the shared permissions and asks through them; the settings'
// privacy tab and the onboarding's browser step embed it.

#include <QWidget>

#include "app/context/BrowserAutomation.h"
#include "app/context/Permissions.h"

class QLabel;
class QPushButton;

namespace textorra::app {

class BrowserAccessRow : public QWidget {
  Q_OBJECT

 public:
  // `permissions` must outlive the row and every request started from it.
  BrowserAccessRow(BrowserAutomation::Browser browser, Permissions& permissions,
                   QWidget* parent = nullptr);

  const BrowserAutomation::Browser& browser() const { return browser_; }
  // True while a request started from this row is running.
  bool asking() const { return asking_; }

 protected:
  void changeEvent(QEvent* event) override;
  // A browser started or quit elsewhere shows while the row is on screen.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  AutomationStatus status() const;
  void request();
  void showStatus();
  void showStatusColour();

  BrowserAutomation::Browser browser_;
  Permissions& permissions_;
  bool asking_ = false;
  // The browser could not be started by the last request.
  bool notStarted_ = false;
  bool granted_ = false;
  QLabel* status_;
  QPushButton* button_;
  QLabel* failure_;
  Connection watch_;
};

}  // namespace textorra::app
