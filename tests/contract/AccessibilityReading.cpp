/*
 * Turns accessibility answers into optionals and searches element trees with them. textOf() and
 * elementOf() fold a failed read and a value of another type into nullopt; labelOf() builds on
 * both, findAll() walks the tree, and fieldLabelled() joins the two to pick a field. Nothing is
 * kept between calls, so each one reads the tree anew.
 */
#include "tests/contract/AccessibilityReading.h"

#include <algorithm>

namespace textorra::contract {

using platform::AXElement;
using platform::AXElementList;

std::optional<std::string> textOf(platform::Accessibility& ax, const AXElement& element,
                                  std::string_view attribute) {
  const auto result = ax.copyAttribute(element, attribute);
  return result.ok() ? platform::valueAs<std::string>(*result.value) : std::nullopt;
}

std::optional<AXElement> elementOf(platform::Accessibility& ax, const AXElement& element,
                                   std::string_view attribute) {
  const auto result = ax.copyAttribute(element, attribute);
  return result.ok() ? platform::valueAs<AXElement>(*result.value) : std::nullopt;
}

std::optional<std::string> labelOf(platform::Accessibility& ax, const AXElement& element) {
  if (const auto title = elementOf(ax, element, "AXTitleUIElement")) {
    // A label element whose text cannot be read falls through to the title; an empty text is still
    // returned as the label.
    if (auto text = textOf(ax, *title, "AXValue")) {
      return text;
    }
  }
  return textOf(ax, element, "AXTitle");
}

std::vector<Found> findAll(platform::Accessibility& ax, const AXElement& root,
                           const std::vector<std::string>& roles) {
  std::vector<Found> found;
  std::vector<AXElement> stack{root};
  // Bounds the walk through a huge or circular tree. Beyond it the elements found so far are
  // returned without an error.
  constexpr std::size_t kMostVisited = 2000;
  for (std::size_t visited = 0; !stack.empty() && visited < kMostVisited; ++visited) {
    const AXElement element = stack.back();
    stack.pop_back();
    // An unreadable role counts as empty: the element matches no ordinary role, but its children
    // are still visited.
    const auto role = textOf(ax, element, "AXRole").value_or("");
    if (std::find(roles.begin(), roles.end(), role) != roles.end()) {
      found.push_back({element, role});
    }
    if (role == "AXTextField" || role == "AXTextArea") {
      continue;
    }
    const auto children = ax.copyAttribute(element, "AXChildren");
    if (const auto list =
            children.ok() ? platform::valueAs<AXElementList>(*children.value) : std::nullopt) {
      // Pushed in reverse so that the first child is on top: of A and B, A and everything below it
      // is popped before B, which gives document order.
      stack.insert(stack.end(), list->rbegin(), list->rend());
    }
  }
  return found;
}

std::optional<AXElement> fieldLabelled(platform::Accessibility& ax, const AXElement& window,
                                       const std::string& label) {
  // The whole window is walked before the first label is read. Of several fields with the same
  // label, the first wins.
  for (const auto& field : findAll(ax, window, {"AXTextField", "AXTextArea"})) {
    if (labelOf(ax, field.element) == label) {
      return field.element;
    }
  }
  return std::nullopt;
}

}  // namespace textorra::contract
