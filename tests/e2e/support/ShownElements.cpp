/*
 * Flattens a program's accessibility tree into a list and searches that list. shownElements()
 * walks down from the application element and puts each parent ahead of its children, an order
 * that both searches rely on: findShown() takes the first match, focusedElement() the last. The
 * list is a snapshot, so later changes in the windows need a new walk.
 */
#include "tests/e2e/support/ShownElements.h"

#include <algorithm>
#include <functional>
#include <variant>

#include "tests/contract/AccessibilityReading.h"

namespace textorra::e2e {

namespace {

// Deep enough for the editor's detail column inside its splitter and scroll area.
constexpr int kMaximumDepth = 18;

// A failed read, a missing value and a value of another type all count as false, so an element
// that does not answer is taken as shown and not focused.
bool flag(platform::Accessibility& ax, const platform::AXElement& element,
          std::string_view attribute) {
  const auto result = ax.copyAttribute(element, attribute);
  if (!result.ok() || !result.value) {
    return false;
  }
  const auto* value = std::get_if<bool>(&*result.value);
  return value != nullptr && *value;
}

}  // namespace

std::string ShownElement::line() const {
  return role + "|" + title + "|" + description + "|" + value + (focused ? "|focused" : "");
}

std::vector<ShownElement> shownElements(platform::Accessibility& ax, pid_t pid) {
  std::vector<ShownElement> shown;
  // A std::function, because the lambda has to call itself by name for the children.
  std::function<void(const platform::AXElement&, int)> walk =
      [&](const platform::AXElement& element, int depth) {
        // A hidden element drops its whole subtree. The application element at depth 0 is exempt,
        // so its own flag cannot empty the list.
        if (depth > 0 && flag(ax, element, "AXHidden")) {
          return;
        }
        ShownElement item;
        item.role = contract::textOf(ax, element, "AXRole").value_or("");
        item.title = contract::textOf(ax, element, "AXTitle").value_or("");
        item.description = contract::textOf(ax, element, "AXDescription").value_or("");
        const bool textField = item.role == "AXTextField" || item.role == "AXTextArea";
        if (textField) {
          item.value = contract::textOf(ax, element, "AXValue").value_or("");
        }
        item.focused = flag(ax, element, "AXFocused");
        shown.push_back(std::move(item));
        const auto children = ax.copyAttribute(element, "AXChildren");
        // An element at depth 18 is still listed, but its children are not. A text field is a leaf
        // here: its text is already in value.
        if (depth >= kMaximumDepth || textField || !children.ok() || !children.value) {
          return;
        }
        if (const auto* list = std::get_if<std::vector<platform::AXElement>>(&*children.value)) {
          for (const auto& child : *list) {
            walk(child, depth + 1);
          }
        }
      };
  walk(ax.application(pid), 0);
  return shown;
}

// The result points into `elements` and is valid only as long as that vector is unchanged. An
// empty `part` matches the first element.
const ShownElement* findShown(const std::vector<ShownElement>& elements, const std::string& part) {
  const auto found = std::find_if(elements.begin(), elements.end(), [&](const ShownElement& e) {
    return e.title.find(part) != std::string::npos || e.description.find(part) != std::string::npos;
  });
  return found == elements.end() ? nullptr : &*found;
}

const ShownElement* focusedElement(const std::vector<ShownElement>& elements) {
  // The window that holds the focus is focused too, and Qt marks every list's current row
  // and every tab bar's current tab focused, also without the focus: they count only when
  // nothing else is focused. The innermost element comes last.
  const ShownElement* found = nullptr;
  const ShownElement* fallback = nullptr;
  // Each match overwrites the one before. With a focused window, then a focused AXRadioButton,
  // then a focused AXTextField, the window is skipped, the button becomes the fallback and the
  // text field is returned.
  for (const ShownElement& element : elements) {
    if (!element.focused || element.role == "AXApplication" || element.role == "AXWindow" ||
        element.role == "AXUnknown") {
      continue;
    }
    (element.role == "AXRadioButton" ? fallback : found) = &element;
  }
  return found != nullptr ? found : fallback;
}

std::string describe(const std::vector<ShownElement>& elements) {
  std::string text;
  for (const auto& element : elements) {
    text += element.line() + "\n";
  }
  return text;
}

}  // namespace textorra::e2e
