#pragma once

#include <QApplication>
#include <QScrollArea>

namespace textorra::app {

// Scrolls `area` to the control that takes the keyboard inside it. The area does so by
// itself only when Tab moves between its own controls, not when Tab comes in from a
// control outside it: the focused control would stay out of view.
inline void keepFocusInView(QScrollArea& area) {
  QObject::connect(
      qApp, &QApplication::focusChanged, &area, [&area](QWidget* /*before*/, QWidget* now) {
        if (now != nullptr && area.widget() != nullptr && area.widget()->isAncestorOf(now)) {
          // Room for the focus ring around the control.
          constexpr int kMargin = 8;
          area.ensureWidgetVisible(now, kMargin, kMargin);
        }
      });
}

}  // namespace textorra::app
