/*
 * Reads the system clock and shifts Unix seconds so that the 2001 reference date is 0.
 */
#include "core/seams/Clock.h"

#include <chrono>

namespace textorra {

double SystemClock::now() const {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count() - kUnixTimeOfReferenceDate;
}

}  // namespace textorra
