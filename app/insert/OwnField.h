#pragma once

// A text field of our own windows as the picker's target: the onboarding's try-it field,
// where the user tries the shortcut. Our own process is never read over accessibility (its
// answers would come from the main thread that waits for them), so the field describes
// itself: its window, its label and placeholder, and where it is on screen.

#include <optional>

#include "core/geometry/Geometry.h"
#include "core/matching/InsertionContext.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

struct OwnField {
  // Where the text goes: the field's window of our process. The picker is a window of ours
  // too, so the window, not the process, is the target.
  platform::RunningApplication window;
  InsertionContext context;
  // The field's frame, or its cursor's for a field too tall to be an anchor; accessibility
  // coordinates. None when neither is usable.
  std::optional<Rect> anchor;

  bool operator==(const OwnField&) const = default;
};

class OwnFields {
 public:
  virtual ~OwnFields() = default;

  // The field the picker fills when the shortcut comes now: a field marked for it that has
  // the keyboard in our active window. None while another application is in front.
  virtual std::optional<OwnField> focused() = 0;
  // Whether one of our own windows is the desktop's active window: the editor, the
  // settings, the onboarding or a dialog of theirs. Our panels (the picker, the form-fill
  // panel) do not count: while they have the keyboard, the application the user came from
  // is still the one in front.
  virtual bool windowInFront() = 0;
};

// The anchor of a field at `frame` with its cursor at `cursor`, both in desktop coordinates
// (from the desktop's top-left corner, y down), given the primary screen's top-left corner
// there: the frame when it is usable, else the cursor's rectangle when that is.
std::optional<Rect> ownFieldAnchor(const Rect& frame, const Rect& cursor, Point primaryOrigin);

}  // namespace textorra::app
