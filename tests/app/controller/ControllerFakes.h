#pragma once

#include <optional>
#include <vector>

#include "app/controller/ContextSource.h"
#include "app/controller/ControllerPermissions.h"
#include "app/shell/ActivationPolicy.h"
#include "core/observe/Property.h"

namespace textorra::testing {

// Keeps each read until the test delivers it, as a read still waiting on the other
// application would.
class FakeContextSource final : public app::ContextSource {
 public:
  void read(const std::optional<platform::RunningApplication>& frontmost,
            Deliver deliver) override {
    reads.push_back(frontmost);
    pending.push_back(std::move(deliver));
  }
  // Delivers the oldest waiting read.
  void deliver(Reading reading) {
    Deliver next = std::move(pending.front());
    pending.erase(pending.begin());
    next(std::move(reading));
  }

  std::vector<std::optional<platform::RunningApplication>> reads;
  std::vector<Deliver> pending;
};

// Trust as the test sets it: `now` is what the next refresh reads.
class FakeControllerPermissions final : public app::ControllerPermissions {
 public:
  FakeControllerPermissions(bool granted, bool grantedAtLaunch)
      : now(granted), granted_(granted), atLaunch_(grantedAtLaunch) {}

  bool accessibilityGranted() const override { return granted_.get(); }
  Signal<bool>& accessibilityGrantedChanged() override { return granted_.changed; }
  void requestAccessibility() override {}
  void refreshAccessibility() override {
    ++refreshes;
    granted_.set(now);
  }
  bool accessibilityGrantedAtLaunch() const override { return atLaunch_; }

  bool now;
  int refreshes = 0;

 private:
  Property<bool> granted_;
  bool atLaunch_;
};

class RecordingActivationPolicy final : public ActivationPolicy {
 public:
  void setRegular() override { ++regular; }
  void setAccessory() override {}
  void activate() override {}
  int regular = 0;
};

}  // namespace textorra::testing
