#pragma once

// Measures the legibility of every text a window paints: which texts it draws, where and
// in which colour comes from painting the window into a recording device; the background
// each one stands on comes from the window's pixels.

#include <QString>
#include <vector>

class QWidget;

namespace textorra::app::screenshots {

struct IllegibleText {
  QString text;
  // The class and object name of the widget that paints it.
  QString widget;
  double ratio = 0;
  double required = 0;
  double pointSize = 0;
  double smallestPointSize = 0;
};

// The texts the shown window `window` paints where they can be seen (inside the window,
// with ink on their background).
std::vector<QString> visibleTexts(QWidget& window);

// The texts of the shown window `window` that are too faint against their background
// (4.5:1, large text 3:1) or smaller than `smallestPointSize`. Texts of disabled controls
// are exempt from the ratio.
std::vector<IllegibleText> illegibleTexts(QWidget& window, double smallestPointSize);

// One line for a report: "<text>" (<widget>): 2.1:1, needs 4.5:1.
QString describe(const IllegibleText& problem);

}  // namespace textorra::app::screenshots
