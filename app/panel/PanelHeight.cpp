#include "app/panel/PanelHeight.h"

#include <algorithm>

namespace textorra::app {

double preferredPanelHeight(bool questionsPending, bool accessibilityGranted,
                            std::size_t itemCount) {
  if (questionsPending) {
    return kPanelMaxHeight;
  }
  const double bar = accessibilityGranted ? 0 : kAccessibilityBarHeight;
  // Counted as a double: a huge list must not overflow before the cap.
  const double content =
      itemCount == 0 ? 178 : static_cast<double>(itemCount) * kPanelRowHeight + 8 + 58;
  return std::min(bar + content, kPanelMaxHeight);
}

}  // namespace textorra::app
