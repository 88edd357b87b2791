#pragma once

// Where the controller gets the focused field's description and the picker's anchor from.
// The read asks another application through accessibility and may take a while, so it
// runs off the main thread and hands its result back on the main thread.

#include <functional>
#include <optional>

#include "app/context/ContextReader.h"
#include "core/seams/Executor.h"
#include "core/seams/Scheduler.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

class ContextSource {
 public:
  using Deliver = std::function<void(ContextReading)>;

  virtual ~ContextSource() = default;

  // Reads the focused field of `frontmost` without blocking the main thread and calls
  // `deliver` once with the result, on the main thread and never inside this call.
  virtual void read(const std::optional<platform::RunningApplication>& frontmost,
                    Deliver deliver) = 0;
};

// The context reader's read on `executor`, delivered through `scheduler`, so the event
// loop keeps serving the clipboard to an application that is pasting meanwhile.
class ReaderContextSource final : public ContextSource {
 public:
  // All three must outlive every read started here.
  ReaderContextSource(const ContextReader& reader, Executor& executor, Scheduler& scheduler)
      : reader_(reader), executor_(executor), scheduler_(scheduler) {}

  void read(const std::optional<platform::RunningApplication>& frontmost, Deliver deliver) override;

 private:
  const ContextReader& reader_;
  Executor& executor_;
  Scheduler& scheduler_;
};

}  // namespace textorra::app
