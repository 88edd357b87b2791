#pragma once

#include <QObject>
#include <memory>

#include "core/seams/Scheduler.h"

namespace textorra::platform {

// Runs work on the Qt event loop of the thread that created the scheduler (the main
// thread). post() and schedule() may be called from any thread. Work still waiting when
// the scheduler is destroyed never runs.
class QtScheduler final : public Scheduler {
 public:
  QtScheduler();
  QtScheduler(const QtScheduler&) = delete;
  QtScheduler& operator=(const QtScheduler&) = delete;
  ~QtScheduler() override;

  ScheduledWork post(std::function<void()> work) override;
  ScheduledWork schedule(double delaySeconds, std::function<void()> work) override;

 private:
  std::unique_ptr<QObject> context_;
};

}  // namespace textorra::platform
