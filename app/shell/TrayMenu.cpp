#include "app/shell/TrayMenu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWindow>

#include "app/shell/KeyNames.h"

namespace textorra::app {

namespace {

QIcon iconFor(TrayIcon icon) {
  // The theme's icon where it has one, Qt's own drawing otherwise, so that a bare system
  // shows no empty square.
  switch (icon) {
    case TrayIcon::warning:
      return QIcon::fromTheme(QStringLiteral("dialog-warning"),
                              QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    case TrayIcon::restart:
      return QIcon::fromTheme(QStringLiteral("view-refresh"),
                              QApplication::style()->standardIcon(QStyle::SP_BrowserReload));
    case TrayIcon::none:
      break;
  }
  return {};
}

}  // namespace

const std::function<void()>& TrayMenuActions::operator[](TrayCommand command) const {
  switch (command) {
    case TrayCommand::togglePanel:
      return togglePanel;
    case TrayCommand::openFormFill:
      return openFormFill;
    case TrayCommand::showEditor:
      return showEditor;
    case TrayCommand::requestAccessibility:
      return requestAccessibility;
    case TrayCommand::relaunch:
      return relaunch;
    case TrayCommand::showSettings:
      return showSettings;
    case TrayCommand::showOnboarding:
      return showOnboarding;
    case TrayCommand::checkForUpdates:
      return checkForUpdates;
    case TrayCommand::quit:
      break;
  }
  return quit;
}

void fillTrayMenu(QMenu& menu, const std::vector<TrayMenuEntry>& entries,
                  const TrayMenuActions& actions) {
  for (QAction* old : menu.actions()) {
    menu.removeAction(old);
    if (old->parent() == &menu) {
      old->deleteLater();
    }
  }
  for (const TrayMenuEntry& entry : entries) {
    if (entry.isDivider) {
      menu.addSeparator();
      continue;
    }
    QString title = QString::fromStdString(entry.title);
    const QKeySequence keys(QString::fromStdString(entry.keys), QKeySequence::PortableText);
    if (!keys.isEmpty()) {
      // The menu shows what follows the tab as the item's keys, and then leaves out its
      // own rendering of the shortcut, which speaks the session's language.
      title += u'\t' + QString::fromStdString(keyText(keys));
    }
    QAction* action = menu.addAction(iconFor(entry.icon), title);
    action->setShortcut(keys);
    // A copy: the menu may be rebuilt, and the actions replaced, while this one runs.
    QObject::connect(action, &QAction::triggered, action, [callback = actions[entry.command]] {
      if (callback) {
        callback();
      }
    });
  }
}

TrayMenu::TrayMenu(const QIcon& icon, std::function<TrayMenuInputs()> inputs,
                   std::function<void()> beforeShowing, TrayMenuActions actions)
    : inputs_(std::move(inputs)),
      beforeShowing_(std::move(beforeShowing)),
      actions_(std::move(actions)),
      menu_(std::make_unique<QMenu>()),
      trayIcon_(std::make_unique<QSystemTrayIcon>(icon, this)) {
  menu_->setObjectName(QStringLiteral("trayMenu"));
  menu_->installEventFilter(this);
  trayIcon_->setToolTip(QStringLiteral("Textorra"));
  trayIcon_->setContextMenu(menu_.get());
  connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
    if (beforeShowing_) {
      beforeShowing_();
    }
    refresh();
  });
  // A click on the icon opens the menu too, as the right click does.
  connect(trayIcon_.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) {
              popUpAtPointer();
            }
          });
  connect(&deactivationBound_, &QTimer::timeout, this, [this] { popUpNow(); });
  refresh();
}

TrayMenu::~TrayMenu() {
  trayIcon_->setContextMenu(nullptr);
}

void TrayMenu::show() {
  trayIcon_->show();
}

void TrayMenu::refresh() {
  fillTrayMenu(*menu_, trayMenuEntries(inputs_()), actions_);
}

bool TrayMenu::hasTray() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayMenu::popUpWhereNoTray() {
  if (hasTray() && trayIcon_->isVisible()) {
    return false;
  }
  popUpAtPointer();
  return true;
}

void TrayMenu::popUpAtPointer() {
  // A window of ours that has just gone (the picker, closed a moment ago) leaves the
  // application active until Qt hears, a little later, that the keyboard moved on; going
  // inactive then closes every open menu, this one too. So the menu waits for that.
  const QWindow* focused = QGuiApplication::focusWindow();
  if (focused != nullptr && !focused->isVisible() &&
      QGuiApplication::applicationState() == Qt::ApplicationActive) {
    popUpAfterDeactivation();
    return;
  }
  popUpNow();
}

void TrayMenu::popUpAfterDeactivation() {
  if (deactivation_) {
    return;
  }
  deactivation_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                          [this](Qt::ApplicationState state) {
                            if (state != Qt::ApplicationActive) {
                              popUpNow();
                            }
                          });
  // Should another window of ours take the keyboard instead, the application stays
  // active and nothing closes the menu: it pops up once this bound has run out.
  constexpr int kDeactivationBoundMs = 1000;
  deactivationBound_.setSingleShot(true);
  deactivationBound_.start(kDeactivationBoundMs);
}

void TrayMenu::popUpNow() {
  QObject::disconnect(deactivation_);
  deactivation_ = {};
  deactivationBound_.stop();
  menu_->popup(QCursor::pos());
}

bool TrayMenu::eventFilter(QObject* watched, QEvent* event) {
  // The open menu takes the keys shown beside its items. Qt leaves the shortcuts of a menu
  // that belongs to no window without effect.
  if (watched == menu_.get() && event->type() == QEvent::KeyPress) {
    const QKeySequence pressed(static_cast<const QKeyEvent*>(event)->keyCombination());
    for (QAction* action : menu_->actions()) {
      if (action->isEnabled() && !action->shortcut().isEmpty() &&
          action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
        menu_->hide();
        action->trigger();
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace textorra::app
