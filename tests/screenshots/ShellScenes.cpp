/*
 * Supplies two screenshot scenes: a toast with a fixed message, and a widget that paints the brand
 * mark in five sizes side by side. Each widget is built only when its factory is called.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include "app/shell/Brand.h"
#include "app/shell/ToastWindow.h"
#include "tests/screenshots/SceneLists.h"

namespace textorra::app::screenshots {

namespace {

// The brand mark at the tray's sizes and larger, on the window colour.
class BrandScene final : public QWidget {
 public:
  BrandScene() { resize(220, 96); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The marks start at x = 16, 44, 74, 108 and 152. The last is 64 wide and ends at 216, just
    // inside the width of 220, so another size needs a larger widget.
    int x = 16;
    for (const int size : {16, 18, 22, 32, 64}) {
      painter.drawImage(x, 16, brandMark::image(size, colors::brand(palette())));
      x += size + 12;
    }
  }
};

}  // namespace

Scenes shellScenes() {
  return {
      {"toast",
       [] {
         return std::make_unique<ToastWindow>(
             QStringLiteral("Text liegt in der Zwischenablage – mit Strg+V einfügen"));
       }},
      {"brand-mark", [] { return std::make_unique<BrandScene>(); }},
  };
}

}  // namespace textorra::app::screenshots
