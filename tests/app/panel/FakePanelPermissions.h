#pragma once

#include "app/panel/PanelPermissions.h"
#include "core/observe/Property.h"

namespace textorra::testing {

// The accessibility permission as a test sets it; counts the requests.
class FakePanelPermissions final : public app::PanelPermissions {
 public:
  explicit FakePanelPermissions(bool granted = true) : granted_(granted) {}

  bool accessibilityGranted() const override { return granted_.get(); }
  Signal<bool>& accessibilityGrantedChanged() override { return granted_.changed; }
  void requestAccessibility() override { ++requests; }

  void setGranted(bool granted) { granted_.set(granted); }
  int requests = 0;

 private:
  Property<bool> granted_;
};

}  // namespace textorra::testing
