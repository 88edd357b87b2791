#pragma once

#include <optional>
#include <vector>

#include "app/context/BrowserProbe.h"
#include "app/controller/ContextSource.h"
#include "app/shell/ActivationPolicy.h"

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
  void deliver(app::ContextReading reading) {
    Deliver next = std::move(pending.front());
    pending.erase(pending.begin());
    next(std::move(reading));
  }

  std::vector<std::optional<platform::RunningApplication>> reads;
  std::vector<Deliver> pending;
};

// No supported browser is installed.
class NoBrowsers final : public app::BrowserProbe {
 public:
  bool isInstalled(const app::BrowserAutomation::Browser&) override { return false; }
  AutomationStatus status(const app::BrowserAutomation::Browser&) override {
    return AutomationStatus::denied();
  }
};

class RecordingActivationPolicy final : public ActivationPolicy {
 public:
  void setRegular() override { ++regular; }
  void setAccessory() override {}
  void activate() override {}
  int regular = 0;
};

}  // namespace textorra::testing
