#pragma once

// How many connections of later starts the running instance holds open at a time, and
// which to end when there are more. Connections that say nothing cost a descriptor each
// for as long as they stay; the rest of the program (the display connection, GLib's
// wake-up pipes, files being saved) must not run out because of them.

#include <chrono>
#include <cstddef>
#include <span>
#include <vector>

namespace textorra::app {

// The process's open descriptors and the most it may have open.
struct DescriptorUse {
  std::size_t open = 0;
  std::size_t limit = 0;
};

class InstanceConnectionBudget {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  static constexpr std::size_t kMostConnections = 8;
  // Left free for the rest of the program whatever the connections.
  static constexpr std::size_t kReservedDescriptors = 32;

  // How many connections may be held, `held` of them open now (counted in `use`): at most
  // kMostConnections, and no more than leave kReservedDescriptors free, but always one, so
  // that a later start can be heard.
  static std::size_t room(std::size_t held, DescriptorUse use);

  // Which of the connections (oldest first, each with when it was last heard from, or
  // taken) to end so that no more than `room` stay: those quiet the longest, the older
  // first among equals. Their positions, ascending.
  static std::vector<std::size_t> toEnd(std::span<const TimePoint> lastHeard, std::size_t room);
};

}  // namespace textorra::app
