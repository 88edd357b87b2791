#pragma once

#include "app/context/Permissions.h"
#include "app/panel/PanelPermissions.h"

namespace textorra::app {

// The application's permissions as the picker sees them. Asking switches the desktop's
// accessibility on and shows its accessibility settings, as the tray and settings do.
class PickerPermissions final : public PanelPermissions {
 public:
  // `permissions` must outlive this object.
  explicit PickerPermissions(Permissions& permissions) : permissions_(permissions) {}

  bool accessibilityGranted() const override { return permissions_.accessibilityGranted(); }
  Signal<bool>& accessibilityGrantedChanged() override {
    return permissions_.accessibilityGrantedChanged();
  }
  void requestAccessibility() override { permissions_.requestAccessibilityInSettings(); }

 private:
  Permissions& permissions_;
};

}  // namespace textorra::app
