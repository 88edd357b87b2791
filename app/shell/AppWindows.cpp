#include "app/shell/AppWindows.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace textorra::app {
namespace {

// A window opened for the first time stands in the middle of the screen under the pointer,
// inside its free area: left to itself, a window manager may place a large window partly
// off the screen.
void placeInTheMiddle(QWidget& window) {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return;
  }
  if (!window.testAttribute(Qt::WA_Resized)) {
    window.adjustSize();  // the size its first showing would give it
  }
  const QRect free = screen->availableGeometry();
  const QSize size = window.size().boundedTo(free.size());
  if (size != window.size()) {
    window.resize(size);
  }
  const QPoint origin = free.center() - QPoint(size.width() / 2, size.height() / 2);
  window.move(std::max(origin.x(), free.left()), std::max(origin.y(), free.top()));
}

}  // namespace

AppWindows::AppWindows(ActivationPolicy& policy, Scheduler& scheduler)
    : policy_(policy), scheduler_(scheduler) {}

AppWindows::~AppWindows() {
  for (auto& [identifier, window] : windows_) {
    window->removeEventFilter(this);
  }
}

void AppWindows::add(const std::string& identifier, MakeWindow make) {
  makers_[identifier] = std::move(make);
}

QWidget* AppWindows::window(const std::string& containing) const {
  for (const auto& [identifier, window] : windows_) {
    if (identifier.find(containing) != std::string::npos) {
      return window.get();
    }
  }
  return nullptr;
}

void AppWindows::open(const std::string& identifier) {
  policy_.setRegular();
  policy_.activate();
  QWidget* existing = window(identifier);
  if (existing == nullptr) {
    const auto maker = makers_.find(identifier);
    if (maker != makers_.end() && maker->second) {
      if (auto made = maker->second()) {
        made->installEventFilter(this);
        placeInTheMiddle(*made);
        windows_.emplace_back(identifier, std::move(made));
        existing = windows_.back().second.get();
      }
    }
  }
  if (existing != nullptr) {
    existing->show();
  }
  // The raise waits one turn so the window manager has mapped a window shown just now.
  std::weak_ptr<AppWindows*> weak = self_;
  scheduler_.post([weak, identifier] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    if (QWidget* found = (*self)->window(identifier)) {
      found->raise();
      found->activateWindow();
    }
  });
}

void AppWindows::windowAppeared() {
  ++openCount_;
  policy_.setRegular();
  policy_.activate();
}

void AppWindows::windowDisappeared() {
  openCount_ = openCount_ >= 2 ? openCount_ - 1 : 0;
  if (openCount_ == 0) {
    policy_.setAccessory();
  }
}

bool AppWindows::eventFilter(QObject* watched, QEvent* event) {
  // Only the window's own showing and hiding count, not a minimised window's round trip.
  if (event->type() == QEvent::Show && !event->spontaneous()) {
    windowAppeared();
  } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
    windowDisappeared();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace textorra::app
