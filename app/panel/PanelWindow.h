#pragma once

#include "core/geometry/Geometry.h"

namespace textorra::app {

// What the picker's placement needs of its window, in Cocoa coordinates. The real one is
// the platform's KeyPanel; tests use a fake.
class PanelWindow {
 public:
  virtual ~PanelWindow() = default;
  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame) = 0;
  virtual bool isVisible() const = 0;
  // Shows the window in front and gives it the keyboard.
  virtual void makeKeyAndOrderFront() = 0;
  // Hides the window without closing it.
  virtual void orderOut() = 0;
};

}  // namespace textorra::app
