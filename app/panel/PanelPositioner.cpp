/*
 * Places the picker window and keeps it in place while its content changes height. show converts
 * the anchor to Cocoa coordinates, picks a screen by the field's centre and remembers field and
 * visible frame, from which setContentHeight later computes the origin again. Without an anchor
 * both are cleared and the window follows its own top edge instead. The shown_ flag, set by show
 * and cleared by hide, decides whether a lost keyboard counts as a cancel.
 */
#include "app/panel/PanelPositioner.h"

#include <cmath>
#include <utility>

#include "core/picker/PanelPlacement.h"

namespace textorra::app {

std::optional<platform::Screen> screenContaining(const platform::Screens& screens, Point point) {
  for (const auto& screen : screens.screens()) {
    if (screen.frame.contains(point)) {
      return screen;
    }
  }
  return screens.mainScreen();
}

PanelPositioner::PanelPositioner(PanelWindow& window, const platform::Screens& screens,
                                 std::function<void()> onCancel)
    : window_(window), screens_(screens), onCancel_(std::move(onCancel)) {}

void PanelPositioner::show(const std::optional<Rect>& anchor) {
  const auto primaryHeight = screens_.primaryScreenHeight();
  if (anchor && primaryHeight) {
    const Rect field = PanelPlacement::cocoaRect(*anchor, *primaryHeight);
    if (const auto screen = screenContaining(screens_, {field.midX(), field.midY()})) {
      const Rect visible = screen->visibleFrame;
      anchorField_ = field;
      anchorScreen_ = visible;
      const Rect current = window_.frame();
      const Point origin = PanelPlacement::origin(current.size(), field, visible);
      window_.setFrame({origin.x, origin.y, current.width, current.height});
    }
  } else {
    placeAtMouse();
  }
  // Set before the window comes forward, so a keyboard loss reported from here on already counts.
  shown_ = true;
  window_.makeKeyAndOrderFront();
}

void PanelPositioner::hide() {
  // Cleared before orderOut, so a keyboard loss reported during that call doesn't reach onCancel_.
  shown_ = false;
  window_.orderOut();
}

void PanelPositioner::placeAtMouse() {
  // A field left from an earlier show would pull the window back to it at the next height change.
  anchorField_.reset();
  anchorScreen_.reset();
  const auto screen = screenContaining(screens_, screens_.mouseLocation());
  if (!screen) {
    return;
  }
  const Rect& visible = screen->visibleFrame;
  const Rect current = window_.frame();
  // Centred across, with the middle at 62 % of the visible height counted from the bottom, as y
  // grows upwards. On a visible frame from 0 to 1000, a window 400 high gets y = 620 - 200 = 420.
  window_.setFrame({visible.midX() - 0.5 * current.width,
                    visible.minY() + 0.62 * visible.height - 0.5 * current.height, current.width,
                    current.height});
}

void PanelPositioner::setContentHeight(double height) {
  const Rect current = window_.frame();
  if (std::abs(current.height - height) <= 0.5) {
    return;
  }
  // Keeps the top edge fixed: a window at y 300 and 400 high has its top at 700, so at height 250
  // it moves to y 450.
  Point origin{current.x, current.maxY() - height};
  if (anchorField_ && anchorScreen_) {
    origin = PanelPlacement::origin({current.width, height}, *anchorField_, *anchorScreen_);
  }
  window_.setFrame({origin.x, origin.y, current.width, height});
}

void PanelPositioner::resignedKey() {
  if (shown_ && window_.isVisible()) {
    onCancel_();
  }
}

}  // namespace textorra::app
