#include "platform/system/linux/QtScheduler.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <limits>

namespace textorra::platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// QTimer counts in int milliseconds; a longer delay is waited out in steps.
constexpr milliseconds kLongestTimer{std::numeric_limits<int>::max()};

// Runs `run` on `context`'s thread once `due` has passed. Called on that thread.
void runAt(QObject* context, Clock::time_point due, std::function<void()> run) {
  const auto remaining = std::chrono::ceil<milliseconds>(due - Clock::now());
  if (remaining <= milliseconds::zero()) {
    run();
    return;
  }
  QTimer::singleShot(
      std::min(remaining, kLongestTimer), Qt::PreciseTimer, context,
      [context, due, run = std::move(run)]() mutable { runAt(context, due, std::move(run)); });
}

std::function<void()> unlessCancelled(const ScheduledWork& handle, std::function<void()> work) {
  return [handle, work = std::move(work)] {
    if (!handle.isCancelled()) {
      work();
    }
  };
}

}  // namespace

QtScheduler::QtScheduler() : context_(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

ScheduledWork QtScheduler::post(std::function<void()> work) {
  ScheduledWork handle = ScheduledWork::make();
  QMetaObject::invokeMethod(context_.get(), unlessCancelled(handle, std::move(work)),
                            Qt::QueuedConnection);
  return handle;
}

ScheduledWork QtScheduler::schedule(double delaySeconds, std::function<void()> work) {
  if (!(delaySeconds > 0)) {
    return post(std::move(work));
  }
  // The due time is fixed now, on the calling thread; the timer itself must be started on
  // the main thread, since other threads may have no event loop to run it.
  const auto delay = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(std::min(delaySeconds, 1.0e9)));
  const Clock::time_point due = Clock::now() + delay;
  ScheduledWork handle = ScheduledWork::make();
  QObject* context = context_.get();
  QMetaObject::invokeMethod(
      context,
      [context, due, run = unlessCancelled(handle, std::move(work))]() mutable {
        runAt(context, due, std::move(run));
      },
      Qt::QueuedConnection);
  return handle;
}

}  // namespace textorra::platform
