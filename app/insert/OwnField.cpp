#include "app/insert/OwnField.h"

#include "core/picker/PanelPlacement.h"

namespace textorra::app {

std::optional<Rect> ownFieldAnchor(const Rect& frame, const Rect& cursor, Point primaryOrigin) {
  // Accessibility coordinates count from the primary screen's top-left corner.
  for (const Rect& candidate : {frame, cursor}) {
    if (PanelPlacement::isUsableAnchor(candidate)) {
      return Rect{candidate.x - primaryOrigin.x, candidate.y - primaryOrigin.y, candidate.width,
                  candidate.height};
    }
  }
  return std::nullopt;
}

}  // namespace textorra::app
