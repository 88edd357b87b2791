#pragma once

// Where the picker panel goes next to the focused text field. Accessibility rectangles
// count from the top-left corner of the primary screen with y growing downwards; screen
// coordinates count from its bottom-left corner with y growing upwards, and a window's
// origin is its bottom-left corner.

#include "core/geometry/Geometry.h"

namespace textorra::PanelPlacement {

// Space between the field and the panel.
inline constexpr double gap = 6;
// A taller focused element (a whole text view) is no anchor; 200 itself still is.
inline constexpr double maxAnchorHeight = 200;

Rect cocoaRect(const Rect& fromAccessibility, double primaryScreenHeight);

bool isUsableAnchor(const Rect& rect);

// The panel's origin: below the field if it fits, else above, else on the bottom edge of
// the visible frame; horizontally at the field's left edge, kept inside the frame, the
// right edge winning for a panel wider than the frame. `field` and `visibleFrame` are in
// screen coordinates.
Point origin(const Size& panelSize, const Rect& field, const Rect& visibleFrame);

}  // namespace textorra::PanelPlacement
