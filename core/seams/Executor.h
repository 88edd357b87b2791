#pragma once

#include <functional>

namespace textorra {

// Runs blocking work away from the main thread. The work must not touch main-thread
// state; it hands results back through a Scheduler.
class Executor {
 public:
  virtual ~Executor() = default;
  virtual void execute(std::function<void()> work) = 0;
};

}  // namespace textorra
