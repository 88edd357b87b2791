#pragma once

// What the controller needs of the application's permissions: the picker's part (trust
// now, observed, and asking for it), reading the trust again, and the trust the
// application was started with, without which it does not paste.

#include "app/panel/PanelPermissions.h"

namespace textorra::app {

class ControllerPermissions : public PanelPermissions {
 public:
  // Stores the system's current trust; observers hear of it only when it changed.
  virtual void refreshAccessibility() = 0;
  virtual bool accessibilityGrantedAtLaunch() const = 0;
};

}  // namespace textorra::app
