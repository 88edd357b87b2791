#pragma once

// The application places windows in "Cocoa" coordinates: origin at the bottom-left corner
// of the primary screen, y growing upwards, a rectangle's origin at its bottom-left
// corner. The desktop (X11, Qt) counts from the top-left corner of the whole desktop with
// y growing downwards. These are the only conversions between the two.

#include "core/geometry/Geometry.h"

namespace textorra::platform::CocoaCoordinates {

// `primary` is the primary screen's frame in desktop coordinates.
Rect fromDesktop(const Rect& desktopRect, const Rect& primary);
Rect toDesktop(const Rect& cocoaRect, const Rect& primary);

}  // namespace textorra::platform::CocoaCoordinates
