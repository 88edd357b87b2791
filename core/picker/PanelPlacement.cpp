/*
 * Stateless arithmetic on rectangles: cocoaRect flips accessibility coordinates into the screen
 * coordinates that origin works in.
 */
#include "core/picker/PanelPlacement.h"

namespace textorra::PanelPlacement {

Rect cocoaRect(const Rect& fromAccessibility, double primaryScreenHeight) {
  // The lower edge becomes the origin: on a screen 900 high, a field at y 100 with height 20 gets
  // y 780.
  return Rect{fromAccessibility.minX(), primaryScreenHeight - fromAccessibility.maxY(),
              fromAccessibility.width, fromAccessibility.height};
}

bool isUsableAnchor(const Rect& rect) {
  return rect.width > 0 && rect.height > 0 && rect.height <= maxAnchorHeight;
}

Point origin(const Size& panelSize, const Rect& field, const Rect& visibleFrame) {
  double y = visibleFrame.minY();
  // A panel that exactly touches the frame's edge still fits, here and above the field.
  if (const double below = field.minY() - gap - panelSize.height; below >= visibleFrame.minY()) {
    y = below;
  } else if (field.maxY() + gap + panelSize.height <= visibleFrame.maxY()) {
    y = field.maxY() + gap;
  }

  double x = field.minX();
  if (x < visibleFrame.minX()) {
    x = visibleFrame.minX();
  }
  if (x + panelSize.width > visibleFrame.maxX()) {
    x = visibleFrame.maxX() - panelSize.width;
  }
  return Point{x, y};
}

}  // namespace textorra::PanelPlacement
