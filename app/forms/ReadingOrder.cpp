#include "app/forms/ReadingOrder.h"

#include <algorithm>
#include <map>

namespace textorra::app {

namespace {

Rect unite(const Rect& a, const Rect& b) {
  const double minX = std::min(a.minX(), b.minX());
  const double minY = std::min(a.minY(), b.minY());
  return {minX, minY, std::max(a.maxX(), b.maxX()) - minX, std::max(a.maxY(), b.maxY()) - minY};
}

bool withinHeight(double y, const Rect& rect) {
  return y >= rect.minY() && y <= rect.maxY();
}

// Side by side: the middle of either lies within the height of the other.
bool sideBySide(const Rect& a, const Rect& b) {
  return withinHeight(a.midY(), b) || withinHeight(b.midY(), a);
}

// The tree of the elements' paths: one part per container that holds elements.
class PartTree {
 public:
  explicit PartTree(const std::vector<PlacedElement>& elements) : parts_(1) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
      std::size_t part = 0;
      for (const std::size_t node : elements[i].path) {
        part = partFor(part, node);
      }
      parts_[part].elements.push_back(i);
    }
    // A part comes after its container: from the last to the first, each box is complete
    // before it joins its container's.
    for (std::size_t part = parts_.size(); part-- > 0;) {
      for (const std::size_t element : parts_[part].elements) {
        widen(part, elements[element].frame);
      }
      for (const std::size_t inner : parts_[part].parts) {
        widen(part, parts_[inner].box);
      }
    }
  }

  std::vector<std::size_t> order() {
    std::vector<std::size_t> ordered;
    std::vector<std::size_t> stack{0};
    while (!stack.empty()) {
      Part& part = parts_[stack.back()];
      stack.pop_back();
      ordered.insert(ordered.end(), part.elements.begin(), part.elements.end());
      const std::vector<std::size_t> inner = partsInOrder(part.parts);
      stack.insert(stack.end(), inner.rbegin(), inner.rend());
    }
    return ordered;
  }

 private:
  struct Part {
    std::vector<std::size_t> elements;  // the elements that are this node, in document order
    std::vector<std::size_t> parts;     // the parts inside, in document order
    std::optional<Rect> box;            // around every frame inside
  };

  std::size_t partFor(std::size_t container, std::size_t node) {
    const auto [known, added] = byNode_.try_emplace(node, parts_.size());
    if (added) {
      parts_.emplace_back();
      parts_[container].parts.push_back(known->second);
    }
    return known->second;
  }

  void widen(std::size_t part, const std::optional<Rect>& frame) {
    if (frame) {
      std::optional<Rect>& box = parts_[part].box;
      box = box ? unite(*box, *frame) : *frame;
    }
  }

  std::vector<std::size_t> partsInOrder(std::vector<std::size_t> parts) const {
    const auto boxOf = [&](std::size_t part) -> const Rect& { return *parts_[part].box; };
    if (!std::all_of(parts.begin(), parts.end(),
                     [&](std::size_t part) { return parts_[part].box.has_value(); })) {
      return parts;
    }
    std::stable_sort(parts.begin(), parts.end(), [&](std::size_t a, std::size_t b) {
      return boxOf(a).minY() < boxOf(b).minY();
    });
    for (auto row = parts.begin(); row != parts.end();) {
      const Rect& first = boxOf(*row);
      const auto rowEnd = std::find_if(
          row + 1, parts.end(), [&](std::size_t part) { return !sideBySide(first, boxOf(part)); });
      std::stable_sort(row, rowEnd, [&](std::size_t a, std::size_t b) {
        return boxOf(a).minX() < boxOf(b).minX();
      });
      row = rowEnd;
    }
    return parts;
  }

  std::vector<Part> parts_;  // the first stands for the root
  std::map<std::size_t, std::size_t> byNode_;
};

}  // namespace

std::vector<std::size_t> readingOrder(const std::vector<PlacedElement>& elements) {
  return PartTree(elements).order();
}

}  // namespace textorra::app
