/*
 * Keeps the panel's geometry in Qt's desktop coordinates and converts to and from Cocoa at frame()
 * and setFrame(). Showing it activates the window, then has X11PanelWindow mark it, at once if
 * exposed, otherwise from eventFilter() when the expose arrives. A background drag is offered to
 * the window system first; dragOffset_ is set only when that declines, and then steers the mouse
 * handlers.
 */
#include "platform/screens/KeyPanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

#include "platform/screens/CocoaCoordinates.h"
#include "platform/screens/linux/X11PanelWindow.h"

namespace textorra::platform {

namespace {

// Absent while Qt has no screen; frame() and setFrame() then pass coordinates through unconverted.
std::optional<Rect> primaryScreenFrame() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) {
    return std::nullopt;
  }
  const QRect geometry = primary->geometry();
  return Rect{static_cast<double>(geometry.x()), static_cast<double>(geometry.y()),
              static_cast<double>(geometry.width()), static_cast<double>(geometry.height())};
}

int rounded(double value) {
  return static_cast<int>(std::lround(value));
}

}  // namespace

KeyPanel::KeyPanel(Size size)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      layout_(new QVBoxLayout(this)),
      x11_(X11PanelWindow::open()) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  resize(rounded(size.width), rounded(size.height));
}

KeyPanel::~KeyPanel() = default;

// Pass a new widget or null: the one held is deleted before the new one goes in.
void KeyPanel::setContent(QWidget* content) {
  if (content_ != nullptr) {
    layout_->removeWidget(content_);
    delete content_;
  }
  content_ = content;
  if (content_ != nullptr) {
    layout_->addWidget(content_);
  }
}

Rect KeyPanel::frame() const {
  const QRect geometry = this->geometry();
  const Rect desktop{static_cast<double>(geometry.x()), static_cast<double>(geometry.y()),
                     static_cast<double>(geometry.width()), static_cast<double>(geometry.height())};
  const auto primary = primaryScreenFrame();
  return primary ? CocoaCoordinates::fromDesktop(desktop, *primary) : desktop;
}

void KeyPanel::setFrame(const Rect& frame) {
  const auto primary = primaryScreenFrame();
  const Rect desktop = primary ? CocoaCoordinates::toDesktop(frame, *primary) : frame;
  setGeometry(rounded(desktop.x), rounded(desktop.y), rounded(desktop.width),
              rounded(desktop.height));
}

void KeyPanel::makeKeyAndOrderFront() {
  show();
  raise();
  // Qt asks the window manager once the window is mapped, or focuses it directly when no
  // window manager runs.
  activateWindow();
  // Absent off X11 or without a display: Qt's window flags then have to do.
  if (!x11_) {
    return;
  }
  QWindow* window = windowHandle();
  if (window != nullptr && window->isExposed()) {
    x11_->markShown(winId());
  } else if (window != nullptr) {
    // The filter stays installed after the marks are made; marksPending_ decides whether an expose
    // still matters.
    marksPending_ = true;
    window->removeEventFilter(this);
    window->installEventFilter(this);
  }
}

void KeyPanel::orderOut() {
  hide();
}

bool KeyPanel::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) {
    Q_EMIT resignedKey();
  }
  return QWidget::event(event);
}

bool KeyPanel::eventFilter(QObject* watched, QEvent* event) {
  // Qt also sends Expose when a window stops being exposed, hence the isExposed() check.
  if (marksPending_ && event->type() == QEvent::Expose && watched == windowHandle() &&
      windowHandle()->isExposed()) {
    marksPending_ = false;
    x11_->markShown(winId());
  }
  return QWidget::eventFilter(watched, event);
}

void KeyPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Clicks that reach the panel itself landed on its background.
  QWindow* window = windowHandle();
  if (window != nullptr && window->startSystemMove()) {
    return;
  }
  // Grabbed at 510,320 with the panel at 500,300, the offset is 10,20; a pointer at 610,320 then
  // moves the panel to 600,300.
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

void KeyPanel::mouseMoveEvent(QMouseEvent* event) {
  // Without an offset the window system is moving the panel, or no left press started here.
  if (dragOffset_ && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - *dragOffset_);
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void KeyPanel::mouseReleaseEvent(QMouseEvent* event) {
  dragOffset_.reset();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace textorra::platform
