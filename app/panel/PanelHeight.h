#pragma once

#include <cstddef>

namespace textorra::app {

// The picker's preferred height in points: 380 while questions are pending; otherwise the
// list (50 per row and 66 around it, or 178 for the empty state) and the 40 of the
// accessibility bar while that permission is missing, at most 380, the window's first
// height.
double preferredPanelHeight(bool questionsPending, bool accessibilityGranted,
                            std::size_t itemCount);

inline constexpr double kPanelMaxHeight = 380;
inline constexpr double kPanelWidth = 560;
inline constexpr int kPanelRowHeight = 50;
inline constexpr int kAccessibilityBarHeight = 40;

}  // namespace textorra::app
