#pragma once

// The order in which a person reads the elements of a native window: the parts of each
// container top to bottom and, within a row, left to right, the way the toolkits order
// their own Tab chain. The order in which a toolkit hands its children to accessibility
// need not be that order: a GTK 3 grid lists them in reverse.

#include <cstddef>
#include <optional>
#include <vector>

#include "core/geometry/Geometry.h"

namespace textorra::app {

// One element to be placed: where it sits in the tree and its frame.
struct PlacedElement {
  // The nodes from the topmost container below the root down to the element itself, each
  // by a number that names that node throughout the tree.
  std::vector<std::size_t> path;
  std::optional<Rect> frame;
};

// The indices of `elements` in reading order. `elements` come in document order. A
// container's parts are ordered by where the elements they hold lie: by their top edges,
// except that the parts side by side with the first of a row (the middle of one within
// the height of the other) join that row, which is read left to right. A container with a
// part that holds no element with a frame keeps document order; an element comes before
// the elements inside it.
std::vector<std::size_t> readingOrder(const std::vector<PlacedElement>& elements);

}  // namespace textorra::app
