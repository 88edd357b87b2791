#pragma once

#include "platform/screens/Screens.h"

namespace textorra::platform {

// The screens Qt knows (on X11 from RandR), converted to Cocoa coordinates. The visible
// frame is Qt's available geometry (the work area the window manager announces).
class QtScreens final : public Screens {
 public:
  std::vector<Screen> screens() const override;
  std::optional<Screen> mainScreen() const override;
  Point mouseLocation() const override;
};

}  // namespace textorra::platform
