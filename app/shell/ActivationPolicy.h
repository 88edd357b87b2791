#pragma once

namespace textorra::app {

// Whether the application shows as a regular application while one of its own windows is
// open, or lives in the tray only. X11 knows no such switch: the Linux policy does
// nothing, and tests record the calls.
class ActivationPolicy {
 public:
  virtual ~ActivationPolicy() = default;
  virtual void setRegular() = 0;
  virtual void setAccessory() = 0;
  // Brings the application to the front.
  virtual void activate() = 0;
};

// The policy on the Linux desktop: every call is a no-op.
class DesktopActivationPolicy final : public ActivationPolicy {
 public:
  void setRegular() override {}
  void setAccessory() override {}
  void activate() override {}
};

}  // namespace textorra::app
