#pragma once

// Where the controller gets the focused field's description and the picker's anchor from.
// The read asks another application through accessibility and may take a while, so it
// runs off the main thread and hands its result back on the main thread.

#include <functional>
#include <optional>

#include "core/geometry/Geometry.h"
#include "core/matching/InsertionContext.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

class ContextSource {
 public:
  struct Reading {
    // None without accessibility trust or without a frontmost application.
    std::optional<InsertionContext> context;
    // The focused field's frame or its caret's bounds, in accessibility coordinates; none
    // when neither is known.
    std::optional<Rect> anchor;

    bool operator==(const Reading&) const = default;
  };
  using Deliver = std::function<void(Reading)>;

  virtual ~ContextSource() = default;

  // Reads the focused field of `frontmost` without blocking the main thread and calls
  // `deliver` once with the result, on the main thread and never inside this call.
  virtual void read(const std::optional<platform::RunningApplication>& frontmost,
                    Deliver deliver) = 0;
};

}  // namespace textorra::app
