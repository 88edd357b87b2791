// The one X error trap: errors reach the trap of their display, on whichever thread.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/x11/ErrorTrap.h"
#include "platform/x11/X11Display.h"

namespace textorra::platform::x11 {
namespace {

// A window id no client holds: every request on it fails with BadWindow.
constexpr Window kNoWindow = 0x1fffffff;

void failOnce(Display* display) {
  XMapWindow(display, kNoWindow);
}

TEST(X11ErrorTrap, NestedTrapsCatchOnlyTheirOwnRequests) {
  const auto display = openDisplay();
  ASSERT_TRUE(display);
  ErrorTrap outer(display.get());
  {
    ErrorTrap inner(display.get());
    failOnce(display.get());
    EXPECT_EQ(inner.sync(), BadWindow);
  }
  // The inner trap's error stays with it.
  EXPECT_FALSE(outer.sync());
  XUnmapWindow(display.get(), kNoWindow);
  EXPECT_EQ(outer.sync(), BadWindow);
}

TEST(X11ErrorTrap, ThreadsTrappingAtOnceSeeOnlyTheirOwnErrors) {
  constexpr int kRounds = 200;
  std::atomic<int> wrong = 0;
  const auto failing = [&] {
    const auto display = openDisplay();
    for (int round = 0; round < kRounds; ++round) {
      ErrorTrap trap(display.get());
      failOnce(display.get());
      wrong += trap.sync() == BadWindow ? 0 : 1;
    }
  };
  const auto clean = [&] {
    const auto display = openDisplay();
    for (int round = 0; round < kRounds; ++round) {
      ErrorTrap trap(display.get());
      XNoOp(display.get());
      wrong += trap.sync() ? 1 : 0;
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(failing);
  threads.emplace_back(clean);
  threads.emplace_back(failing);
  threads.emplace_back(clean);
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace textorra::platform::x11
