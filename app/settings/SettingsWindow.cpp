#include "app/settings/SettingsWindow.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/panel/PanelIcons.h"
#include "app/settings/SettingsLook.h"
#include "app/shell/Brand.h"
#include "app/shell/CloseKeys.h"
#include "app/shell/FocusInView.h"

namespace textorra::app {

namespace {

// Each tab scrolls when its content is taller than the fixed window (large fonts).
std::unique_ptr<QWidget> scrolled(std::unique_ptr<QWidget> content) {
  auto area = std::make_unique<QScrollArea>();
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wheel and the scroll bar move it. Taking the focus itself, it would hold the
  // keyboard without a visible mark after Strg+Tab from a control of the tab before.
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidget(content.release());
  keepFocusInView(*area);
  return area;
}

}  // namespace

SettingsWindow::SettingsWindow(Tabs tabs, QWidget* parent)
    : QWidget(parent), tabs_(new QTabWidget(this)) {
  setWindowTitle(QStringLiteral("Einstellungen"));
  setFixedSize(kWidth, kHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  tabs_->setObjectName(QStringLiteral("settingsTabs"));
  tabs_->setDocumentMode(true);

  // The brand colour tints the selected tab and the window's highlights.
  QPalette tinted = palette();
  tinted.setColor(QPalette::Highlight, colors::brand(tinted));
  setPalette(tinted);

  const QColor symbol = palette().color(QPalette::WindowText);
  const auto add = [this](std::unique_ptr<QWidget> tab, const QIcon& icon, const QString& title) {
    if (tab) {
      tabs_->addTab(scrolled(std::move(tab)).release(), icon, title);
    }
  };
  add(std::move(tabs.general), settingsLook::gear(symbol), QStringLiteral("Allgemein"));
  add(std::move(tabs.assistant), panelIcons::sparkles(symbol), QStringLiteral("Tavo"));
  add(std::move(tabs.privacy), panelIcons::lock(symbol), QStringLiteral("Datenschutz"));
  add(std::move(tabs.advanced), settingsLook::sliders(symbol), QStringLiteral("Erweitert"));
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
  if (closesWindow(*event)) {
    close();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace textorra::app
