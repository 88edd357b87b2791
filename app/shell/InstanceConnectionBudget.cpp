#include "app/shell/InstanceConnectionBudget.h"

#include <algorithm>
#include <numeric>

namespace textorra::app {

std::size_t InstanceConnectionBudget::room(std::size_t held, DescriptorUse use) {
  // The held connections' descriptors count as free for them: with fewer free than the
  // reserve, they make way. The limit may have been lowered below what is open already.
  const std::size_t free = use.limit > use.open ? use.limit - use.open : 0;
  const std::size_t forConnections = held + free;
  const std::size_t room =
      forConnections > kReservedDescriptors ? forConnections - kReservedDescriptors : 0;
  return std::clamp<std::size_t>(room, 1, kMostConnections);
}

std::vector<std::size_t> InstanceConnectionBudget::toEnd(std::span<const TimePoint> lastHeard,
                                                         std::size_t room) {
  if (lastHeard.size() <= room) {
    return {};
  }
  std::vector<std::size_t> positions(lastHeard.size());
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  std::stable_sort(positions.begin(), positions.end(),
                   [&](std::size_t a, std::size_t b) { return lastHeard[a] < lastHeard[b]; });
  positions.resize(lastHeard.size() - room);
  std::sort(positions.begin(), positions.end());
  return positions;
}

}  // namespace textorra::app
