#pragma once

// The walk of one form window: a blocking pass over another application's accessibility
// tree that lists its fillable text fields in reading order (a browser's page in document
// order, a native window the way its toolkit's Tab order goes). A browser's page is read
// without the browser's own fields, unless the focused field lies outside the page; a
// document edited as a whole (a message body) is never read as a form. FormReader runs it
// off the main thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "core/assistant/FormContext.h"
#include "core/seams/Clock.h"
#include "platform/accessibility/Accessibility.h"

namespace textorra::app {

// How far one walk may go.
struct FormWalkLimits {
  double budget = 0;   // seconds, counted from the moment the focused window was found
  int maxVisited = 0;  // elements looked at

  bool operator==(const FormWalkLimits&) const = default;
};

// What a walk found.
struct FormWalkResult {
  std::vector<FormField> fields;  // at most one more than a form keeps, which caps it
  std::map<std::string, platform::AXElement> elements;  // by field id
  std::optional<std::string> windowTitle;
  bool truncated = false;  // the walk stopped at a limit
};

// Walks the focused window of the application with process `pid`. None when it has no
// focused window. Every call blocks for at most the messaging timeout (0.1 s), and after
// the first one that times out nothing more is asked (the walk is then truncated). Text of
// a secure field is never read.
std::optional<FormWalkResult> walkForm(platform::Accessibility& accessibility, const Clock& clock,
                                       pid_t pid, const FormWalkLimits& limits);

}  // namespace textorra::app
