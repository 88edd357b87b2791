#pragma once

namespace textorra {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC, the reference date of the
// times this program stores (usage.json, dates in the settings).
inline constexpr double kUnixTimeOfReferenceDate = 978307200.0;

// Wall-clock time as seconds since 2001-01-01 00:00:00 UTC.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

// The system's real-time clock.
class SystemClock final : public Clock {
 public:
  double now() const override;
};

}  // namespace textorra
