/*
 * Passes each call's arguments to the inner backend and returns its result unchanged, so a
 * decorator that overrides nothing behaves like the backend it wraps. The only state is a
 * reference to that backend, which may itself be a decorator, so several can be stacked. Calls go
 * straight inward and not back through this object's other methods, so overriding one method
 * leaves the rest as they are.
 */
#pragma once

// A backend that hands every call to another one: the base of the decorators that tests
// and benches put between a reader and the real backend, to count its requests or to
// withhold a capability. Each decorator overrides only the calls it looks at.

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/accessibility/Accessibility.h"

namespace textorra::testing {

class ForwardingAccessibility : public platform::Accessibility {
 public:
  // Only the reference is kept, so `inner` must outlive this object.
  explicit ForwardingAccessibility(platform::Accessibility& inner) : inner_(inner) {}

  platform::AXElement systemWide() override { return inner_.systemWide(); }
  platform::AXElement application(pid_t pid) override { return inner_.application(pid); }
  platform::AXResult copyAttribute(const platform::AXElement& element,
                                   std::string_view attribute) override {
    return inner_.copyAttribute(element, attribute);
  }
  // The batch goes inward whole, not split into copyAttribute calls on this object. A decorator
  // that counts or withholds attribute reads must override this as well as copyAttribute.
  std::vector<std::vector<platform::AXResult>> copyAttributes(
      const std::vector<platform::AXElement>& elements,
      const std::vector<std::string_view>& attributes) override {
    return inner_.copyAttributes(elements, attributes);
  }
  std::vector<platform::AXResult> copyLeadingValues(
      const std::vector<platform::AXElement>& elements, std::size_t mostCharacters) override {
    return inner_.copyLeadingValues(elements, mostCharacters);
  }
  platform::AXResult findDescendant(const platform::AXElement& root, std::string_view role,
                                    int mostVisited) override {
    return inner_.findDescendant(root, role, mostVisited);
  }
  // An empty optional from the inner backend reaches the caller as it is.
  std::optional<std::vector<platform::AXTreeNode>> copySubtree(const platform::AXElement& element,
                                                               int up, int depth) override {
    return inner_.copySubtree(element, up, depth);
  }
  platform::AXResult copyParameterizedAttribute(const platform::AXElement& element,
                                                std::string_view attribute,
                                                const platform::AXValue& parameter) override {
    return inner_.copyParameterizedAttribute(element, attribute, parameter);
  }
  platform::AXError setAttribute(const platform::AXElement& element, std::string_view attribute,
                                 const platform::AXValue& value) override {
    return inner_.setAttribute(element, attribute, value);
  }
  // The steps' calls go to the inner backend directly.
  bool inOneRequest(std::function<void(platform::Accessibility&)> steps, int calls) override {
    // A decorator that must see those calls has to override this and hand itself to the steps.
    return inner_.inOneRequest(std::move(steps), calls);
  }
  platform::AXError setMessagingTimeout(const platform::AXElement& element,
                                        double seconds) override {
    return inner_.setMessagingTimeout(element, seconds);
  }
  bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
  bool requestTrust() override { return inner_.requestTrust(); }

 protected:
  // Lets a derived class reach the wrapped backend without going through its own overrides.
  platform::Accessibility& inner() { return inner_; }

 private:
  platform::Accessibility& inner_;
};

}  // namespace textorra::testing
