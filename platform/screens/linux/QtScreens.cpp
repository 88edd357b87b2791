/*
 * Reads Qt's screens and pointer afresh on every call, holding no state, and converts the results
 * against the primary screen's geometry. That one reference serves every screen, so positions on
 * different screens stay comparable. With no primary screen there is nothing to convert against:
 * the screen lookups return nothing and the pointer stays in desktop coordinates.
 */
#include "platform/screens/linux/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/screens/CocoaCoordinates.h"

namespace textorra::platform {

namespace {

Rect rectOf(const QRect& rect) {
  return {static_cast<double>(rect.x()), static_cast<double>(rect.y()),
          static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

// A 1440-high screen beside a 1080-high primary, both tops at 0, gets y 1080 - 1440 = -360.
Screen screenOf(const QScreen& screen, const Rect& primary) {
  return {CocoaCoordinates::fromDesktop(rectOf(screen.geometry()), primary),
          CocoaCoordinates::fromDesktop(rectOf(screen.availableGeometry()), primary)};
}

}  // namespace

std::vector<Screen> QtScreens::screens() const {
  const QScreen* primaryScreen = QGuiApplication::primaryScreen();
  if (primaryScreen == nullptr) {
    return {};
  }
  const Rect primary = rectOf(primaryScreen->geometry());
  std::vector<Screen> result{screenOf(*primaryScreen, primary)};
  for (const QScreen* screen : QGuiApplication::screens()) {
    // The primary already went in first; it must not appear twice.
    if (screen != primaryScreen) {
      result.push_back(screenOf(*screen, primary));
    }
  }
  return result;
}

std::optional<Screen> QtScreens::mainScreen() const {
  const QScreen* primaryScreen = QGuiApplication::primaryScreen();
  if (primaryScreen == nullptr) {
    return std::nullopt;
  }
  const QScreen* main = nullptr;
  if (const QWindow* focused = QGuiApplication::focusWindow()) {
    main = focused->screen();
  }
  if (main == nullptr) {
    // Null when the pointer is over no screen, such as a gap in an uneven layout.
    main = QGuiApplication::screenAt(QCursor::pos());
  }
  if (main == nullptr) {
    main = primaryScreen;
  }
  return screenOf(*main, rectOf(primaryScreen->geometry()));
}

Point QtScreens::mouseLocation() const {
  const QScreen* primaryScreen = QGuiApplication::primaryScreen();
  const QPoint pointer = QCursor::pos();
  if (primaryScreen == nullptr) {
    return {static_cast<double>(pointer.x()), static_cast<double>(pointer.y())};
  }
  // The pointer is a pixel; its bottom-left corner keeps it inside the screen it is on,
  // also on the top row of a screen.
  return CocoaCoordinates::fromDesktop(
             Rect{static_cast<double>(pointer.x()), static_cast<double>(pointer.y()), 1, 1},
             rectOf(primaryScreen->geometry()))
      .origin();
}

}  // namespace textorra::platform
