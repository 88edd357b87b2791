#pragma once

// Points, sizes and rectangles in points, as double-precision numbers. Which way y grows
// depends on the coordinate system the caller works in: the panel placement and the
// screens work in Cocoa coordinates (origin bottom-left of the primary screen, y up).

namespace textorra {

struct Point {
  double x = 0;
  double y = 0;

  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;

  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }

  // Whether `point` lies inside: the minimum edges belong to the rectangle, the maximum
  // edges to its neighbours, so a point on the border of two screens is on one of them.
  bool contains(Point point) const {
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
  }

  bool operator==(const Rect&) const = default;
};

}  // namespace textorra
