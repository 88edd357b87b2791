#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility/Accessibility.h"

// Small readers over the accessibility interface for the tests of its backends.
namespace textorra::contract {

std::optional<std::string> textOf(platform::Accessibility& ax, const platform::AXElement& element,
                                  std::string_view attribute);
std::optional<platform::AXElement> elementOf(platform::Accessibility& ax,
                                             const platform::AXElement& element,
                                             std::string_view attribute);
// The text of the element's label element ("AXTitleUIElement"), else its "AXTitle".
std::optional<std::string> labelOf(platform::Accessibility& ax, const platform::AXElement& element);

struct Found {
  platform::AXElement element;
  std::string role;
};
// Every element below `root` whose role is one of `roles`, in document order; text
// fields are not looked into.
std::vector<Found> findAll(platform::Accessibility& ax, const platform::AXElement& root,
                           const std::vector<std::string>& roles);
// The field with this label in the window.
std::optional<platform::AXElement> fieldLabelled(platform::Accessibility& ax,
                                                 const platform::AXElement& window,
                                                 const std::string& label);

}  // namespace textorra::contract
