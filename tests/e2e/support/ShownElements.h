#pragma once

// What a program's windows show, read from the outside over the accessibility bus as a
// screen reader reads it: every element that is not hidden, with its texts and focus.

#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/accessibility/Accessibility.h"

namespace textorra::e2e {

struct ShownElement {
  std::string role;
  std::string title;
  std::string description;
  std::string value;  // text fields only
  bool focused = false;

  // "role|title|description|value", for messages.
  std::string line() const;
};

// The shown elements of `pid`'s windows, depth first.
std::vector<ShownElement> shownElements(platform::Accessibility& ax, pid_t pid);

// The first element whose title or description contains `part`, or null.
const ShownElement* findShown(const std::vector<ShownElement>& elements, const std::string& part);
// The focused element, or null.
const ShownElement* focusedElement(const std::vector<ShownElement>& elements);
// Every element's line, one a line.
std::string describe(const std::vector<ShownElement>& elements);

}  // namespace textorra::e2e
