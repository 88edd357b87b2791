#include "app/main/CountedExecutor.h"

#include <utility>

namespace textorra::app {
namespace {

// Ends one piece of work's count when the last copy of the work goes: after it ran, or
// when the pool dropped it unstarted.
template <class Count>
struct Ending {
  explicit Ending(std::shared_ptr<Count> counted) : count(std::move(counted)) {}
  Ending(const Ending&) = delete;
  Ending& operator=(const Ending&) = delete;
  ~Ending() {
    {
      const std::lock_guard lock(count->mutex);
      --count->open;
    }
    count->ended.notify_all();
  }

  std::shared_ptr<Count> count;
};

}  // namespace

void CountedExecutor::execute(std::function<void()> work) {
  {
    const std::lock_guard lock(count_->mutex);
    ++count_->open;
  }
  auto ending = std::make_shared<Ending<Count>>(count_);
  pool_.execute([ending = std::move(ending), work = std::move(work)] { work(); });
}

bool CountedExecutor::waitUntilIdle(std::chrono::milliseconds bound) {
  std::unique_lock lock(count_->mutex);
  return count_->ended.wait_for(lock, bound, [this] { return count_->open == 0; });
}

}  // namespace textorra::app
