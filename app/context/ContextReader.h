#pragma once

// Describes the text field that has the keyboard focus in the frontmost application, so
// that snippets can be ranked for it and the picker placed next to it.

#include <optional>

#include <sys/types.h>

#include "core/geometry/Geometry.h"
#include "core/matching/InsertionContext.h"
#include "core/seams/Clock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

struct ContextReading {
  // None without accessibility trust or without a frontmost application.
  std::optional<InsertionContext> context;
  // Where the picker goes: the focused field's frame, or the caret's bounds for a field
  // too tall to be an anchor; accessibility screen coordinates. None when neither is
  // known.
  std::optional<Rect> lastAnchor;

  bool operator==(const ContextReading&) const = default;
};

// One read blocks on the frontmost application for a bounded time: each call at most the
// messaging timeout (0.1 s), the nearby text at most 0.15 s from the start, and after the
// first call that times out nothing more is asked. Run it off the main thread while a paste
// may be in flight; it keeps no state between reads and may be used from several threads
// at once.
class ContextReader {
 public:
  static constexpr double messagingTimeout = 0.1;

  // `ownProcess`: this process, whose elements are never read (the answers would have to
  // come from our own main thread). `accessibility` and `clock` must outlive the reader.
  ContextReader(platform::Accessibility& accessibility, const Clock& clock, pid_t ownProcess);

  // The context of `frontmost`'s focused field, as the workspace named it.
  ContextReading read(const std::optional<platform::RunningApplication>& frontmost) const;

 private:
  platform::Accessibility& accessibility_;
  const Clock& clock_;
  pid_t ownProcess_;
};

}  // namespace textorra::app
