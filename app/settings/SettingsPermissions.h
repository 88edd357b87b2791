#pragma once

// What the settings need of the accessibility permission beyond the picker's needs: reading
// the trust again when the general tab comes on screen. The application's permissions
// model stands behind it.

#include "app/panel/PanelPermissions.h"

namespace textorra::app {

class SettingsPermissions : public PanelPermissions {
 public:
  // Reads the system's trust again and stores it; observers hear only of a change.
  virtual void refreshAccessibility() = 0;
};

}  // namespace textorra::app
