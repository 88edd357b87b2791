#pragma once

// Whether the snippet file's first load has been published, and who waits for it: whatever
// shows the entries waits for them rather than showing an empty list.

#include <functional>
#include <utility>
#include <vector>

namespace textorra::app {

class StoreLoading {
 public:
  StoreLoading() = default;
  // A waiter still waiting goes on to its end instead of staying suspended.
  ~StoreLoading() {
    for (const auto& done : std::exchange(waiters_, {})) {
      done(false);
    }
  }
  StoreLoading(const StoreLoading&) = delete;
  StoreLoading& operator=(const StoreLoading&) = delete;

  bool loaded() const { return loaded_; }
  // The first load has been published: every waiter goes on.
  void finished() {
    loaded_ = true;
    for (const auto& done : std::exchange(waiters_, {})) {
      done(true);
    }
  }
  // Calls `done` with true once the entries are in (at once after), with false when this
  // object goes first.
  void whenSettled(std::function<void(bool loaded)> done) {
    if (loaded_) {
      done(true);
    } else {
      waiters_.push_back(std::move(done));
    }
  }
  // Calls `done` once the entries are in; never when this object goes first.
  void whenLoaded(std::function<void()> done) {
    whenSettled([done = std::move(done)](bool loaded) {
      if (loaded) {
        done();
      }
    });
  }

 private:
  bool loaded_ = false;
  std::vector<std::function<void(bool)>> waiters_;
};

}  // namespace textorra::app
