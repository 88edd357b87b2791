#pragma once

// The tray item: an icon in the desktop's tray with the menu of TrayMenuModel, and where no
// tray exists, the same menu popped up at the pointer.

#include <QIcon>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/shell/TrayMenuModel.h"

class QMenu;
class QSystemTrayIcon;

namespace textorra::app {

// What the menu's items do, one callback per command; an unset callback makes its item do
// nothing.
struct TrayMenuActions {
  std::function<void()> togglePanel;
  std::function<void()> openFormFill;
  std::function<void()> showEditor;
  // Asks for accessibility and opens the desktop's accessibility settings.
  std::function<void()> requestAccessibility;
  std::function<void()> relaunch;
  std::function<void()> showSettings;
  std::function<void()> showOnboarding;
  std::function<void()> checkForUpdates;
  std::function<void()> quit;

  const std::function<void()>& operator[](TrayCommand command) const;
};

// Replaces the menu's actions with `entries`. Safe while one of the old actions is being
// triggered: they are deleted later.
void fillTrayMenu(QMenu& menu, const std::vector<TrayMenuEntry>& entries,
                  const TrayMenuActions& actions);

// The tray icon and its menu. The menu is built from `inputs` at creation, whenever
// refresh() is called (a model it shows changed) and each time it is about to show, after
// `beforeShowing` (which refreshes accessibility trust and the browsers' status).
class TrayMenu : public QObject {
  Q_OBJECT

 public:
  TrayMenu(const QIcon& icon, std::function<TrayMenuInputs()> inputs,
           std::function<void()> beforeShowing, TrayMenuActions actions);
  ~TrayMenu() override;
  TrayMenu(const TrayMenu&) = delete;
  TrayMenu& operator=(const TrayMenu&) = delete;

  // Puts the icon into the tray (it appears once a tray exists).
  void show();
  void refresh();

  // Whether the desktop shows a tray at the moment.
  static bool hasTray();

  // For a second start without a URL: where no tray shows the icon, the menu pops up at
  // the mouse pointer, so every item stays reachable. Returns whether it popped up.
  bool popUpWhereNoTray();

 protected:
  // Strg+E, Strg+, and Strg+Q choose their items while the menu is open.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void popUpAtPointer();
  // Pops up once the application has gone inactive (see popUpAtPointer), or after a bound.
  void popUpAfterDeactivation();
  void popUpNow();

  std::function<TrayMenuInputs()> inputs_;
  std::function<void()> beforeShowing_;
  TrayMenuActions actions_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> trayIcon_;
  QMetaObject::Connection deactivation_;
  QTimer deactivationBound_;
};

}  // namespace textorra::app
