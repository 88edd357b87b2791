#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/accessibility/Accessibility.h"

namespace textorra::platform::atspi {
class AccessibilityBus;
class AtspiSession;
class AtspiThread;
class ReleaseQueue;
}  // namespace textorra::platform::atspi

namespace textorra::platform {

// Accessibility of other applications over AT-SPI (libatspi). One thread of its own makes
// every AT-SPI call; callers wait for it at most a little longer than the messaging
// timeout allows. Elements of this very process are never asked: their answers would have
// to come from a thread that may be the one waiting.
//
// libatspi keeps process-wide state, so at most one instance may exist at a time.
class AtspiAccessibility final : public Accessibility {
 public:
  AtspiAccessibility();
  ~AtspiAccessibility() override;
  AtspiAccessibility(const AtspiAccessibility&) = delete;
  AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

  // Screen coordinates from AT-SPI are device pixels; frames are divided by this ratio.
  void setDevicePixelRatio(double ratio) { pixelRatio_ = ratio; }

  AXElement systemWide() override;
  AXElement application(pid_t pid) override;
  AXResult copyAttribute(const AXElement& element, std::string_view attribute) override;
  std::vector<std::vector<AXResult>> copyAttributes(
      const std::vector<AXElement>& elements,
      const std::vector<std::string_view>& attributes) override;
  std::vector<AXResult> copyLeadingValues(const std::vector<AXElement>& elements,
                                          std::size_t mostCharacters) override;
  AXResult findDescendant(const AXElement& root, std::string_view role, int mostVisited) override;
  std::optional<std::vector<AXTreeNode>> copySubtree(const AXElement& element, int up,
                                                     int depth) override;
  AXResult copyParameterizedAttribute(const AXElement& element, std::string_view attribute,
                                      const AXValue& parameter) override;
  AXError setAttribute(const AXElement& element, std::string_view attribute,
                       const AXValue& value) override;
  // The steps run on the AT-SPI thread, where their calls need no further hand-over.
  bool inOneRequest(std::function<void(Accessibility&)> steps, int calls) override;
  AXError setMessagingTimeout(const AXElement& element, double seconds) override;

  // The accessibility bus answers, accessibility is switched on and the X server offers
  // synthetic input (XTest).
  bool isProcessTrusted() override;
  // Switches accessibility on.
  bool requestTrust() override;

 private:
  std::vector<std::vector<AXResult>> copyEach(const std::vector<AXElement>& elements,
                                              const std::vector<std::string_view>& attributes,
                                              std::optional<std::size_t> mostTextCharacters);
  double timeoutSeconds() const;
  // How long a caller waits for a request of this many attributes.
  std::chrono::milliseconds waitBound(std::size_t attributes = 1) const;

  std::shared_ptr<atspi::ReleaseQueue> releases_;
  std::shared_ptr<atspi::AccessibilityBus> bus_;
  std::atomic<double> pixelRatio_{1.0};
  std::atomic<double> timeout_{0.0};
  std::atomic<bool> xtestFound_{false};
  std::unique_ptr<atspi::AtspiSession> session_;  // made and destroyed on the thread
  std::unique_ptr<atspi::AtspiThread> thread_;
};

}  // namespace textorra::platform
