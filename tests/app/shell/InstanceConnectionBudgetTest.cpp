/*
 * Checks the two calculations that keep connections from using up the descriptors: how many may
 * stay open, and which ones end when there are more. Both are plain functions of their arguments,
 * so tables of cases cover them without opening a socket.
 */
#include <chrono>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/InstanceConnectionBudget.h"

namespace textorra::app {
namespace {

using Budget = InstanceConnectionBudget;

TEST(InstanceConnectionBudgetTest, RoomKeepsDescriptorsInReserveAndAlwaysHearsOne) {
  constexpr std::size_t reserve = Budget::kReservedDescriptors;
  constexpr std::size_t most = Budget::kMostConnections;
  // The room is held + limit - open - reserve, kept between 1 and the fixed most. With 4 held, 30
  // open and a limit of 30 + reserve - 2 that is 4 - 2 = 2. The limit may lie below the open
  // count, where an unsigned subtraction would wrap around to a huge room.
  const struct {
    std::size_t held;
    DescriptorUse use;
    std::size_t room;
    const char* what;
  } cases[] = {
      {1, {.open = 30, .limit = 1024}, most, "plenty of descriptors: the fixed most"},
      {1, {.open = 30, .limit = 30 + reserve + 3}, 1 + 3, "what the reserve leaves"},
      {4, {.open = 30, .limit = 30 + reserve}, 4, "the held ones stay, none more"},
      {4, {.open = 30, .limit = 30 + reserve - 2}, 2, "held ones make way for the reserve"},
      {1, {.open = 30, .limit = 40}, 1, "fewer free than the reserve: still one"},
      {3, {.open = 50, .limit = 40}, 1, "a limit lowered below the open ones"},
      {0, {.open = 0, .limit = 0}, 1, "no limit could be read"},
      {most + 5, {.open = 30, .limit = 100000}, most, "more held than the most"},
  };
  for (const auto& [held, use, room, what] : cases) {
    EXPECT_EQ(Budget::room(held, use), room) << what;
  }
}

TEST(InstanceConnectionBudgetTest, TheConnectionsQuietTheLongestEnd) {
  using namespace std::chrono_literals;
  const Budget::TimePoint t{};
  const struct {
    // Results are positions in this list. With times 3, 1, 2 and 4 and room for 2, the quietest
    // are at 1 and 2, although the connection at 0 is older.
    std::vector<Budget::TimePoint> lastHeard;  // oldest connection first
    std::size_t room;
    std::vector<std::size_t> ended;
    const char* what;
  } cases[] = {
      {{t, t + 1s}, 2, {}, "within the room"},
      {{t + 3s, t + 1s, t + 2s, t + 4s}, 2, {1, 2}, "an old connection that spoke stays"},
      {{t, t, t, t + 1s}, 1, {0, 1, 2}, "the newest is never the one to go"},
      {{t, t, t + 1s}, 2, {0}, "the older of equals goes first"},
  };
  for (const auto& [lastHeard, room, ended, what] : cases) {
    EXPECT_EQ(Budget::toEnd(lastHeard, room), ended) << what;
  }
}

}  // namespace
}  // namespace textorra::app
