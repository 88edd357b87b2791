#pragma once

// What the picker needs of the accessibility permission: whether it is granted (and when
// that changes), and asking for it. The application's permissions model stands behind it.

#include "core/observe/Signal.h"

namespace textorra::app {

class PanelPermissions {
 public:
  virtual ~PanelPermissions() = default;
  virtual bool accessibilityGranted() const = 0;
  // Emitted with the new value when it changes.
  virtual Signal<bool>& accessibilityGrantedChanged() = 0;
  // Asks for the permission, then opens the desktop's accessibility settings where one is
  // known.
  virtual void requestAccessibility() = 0;
};

}  // namespace textorra::app
