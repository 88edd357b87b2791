#pragma once

#include <functional>
#include <memory>

#include "core/seams/Executor.h"

namespace textorra::platform {

// Runs background work on threads of its own. Destroying the executor waits for nothing:
// work that has not started is dropped at once, and work still running (it may hang on
// another program, which is why it runs here) finishes on its own thread, which then
// ends. The threads share only the executor's queue, never the executor, so abandoned
// work touches nothing that was freed; at process exit such a thread simply ends with the
// process.
class ThreadPoolExecutor final : public Executor {
 public:
  // At most `maxThreads` pieces of work run at once (at least one).
  explicit ThreadPoolExecutor(int maxThreads);
  ThreadPoolExecutor(const ThreadPoolExecutor&) = delete;
  ThreadPoolExecutor& operator=(const ThreadPoolExecutor&) = delete;
  ~ThreadPoolExecutor() override;

  void execute(std::function<void()> work) override;

 private:
  struct Queue;
  static void serve(const std::shared_ptr<Queue>& queue);

  std::shared_ptr<Queue> queue_;
};

}  // namespace textorra::platform
