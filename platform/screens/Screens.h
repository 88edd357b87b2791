#pragma once

#include <optional>
#include <vector>

#include "core/geometry/Geometry.h"

namespace textorra::platform {

// One screen, in Cocoa coordinates (see CocoaCoordinates.h).
struct Screen {
  Rect frame;
  Rect visibleFrame;  // without panels and docks the desktop reserves
  bool operator==(const Screen&) const = default;
};

// The screens of the desktop. Main thread only.
class Screens {
 public:
  virtual ~Screens() = default;

  // Every screen, the primary one first; empty when there is none.
  virtual std::vector<Screen> screens() const = 0;

  // The screen the user works on: the one holding our window that has the keyboard, else
  // the one under the mouse pointer, else the primary one. Absent without screens.
  virtual std::optional<Screen> mainScreen() const = 0;

  // The mouse pointer.
  virtual Point mouseLocation() const = 0;

  // The primary screen's height; absent without screens.
  std::optional<double> primaryScreenHeight() const {
    const auto all = screens();
    if (all.empty()) {
      return std::nullopt;
    }
    return all.front().frame.height;
  }
};

}  // namespace textorra::platform
