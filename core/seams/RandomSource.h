#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace textorra {

// Unpredictable bytes (the system's random source; a counter in tests).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void fill(std::span<std::uint8_t> bytes) = 0;

  std::uint64_t nextUInt64();
};

// A random 128-bit identifier (UUID version 4).
struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  static Uuid random(RandomSource& source);
  // Upper-case hexadecimal in the usual 8-4-4-4-12 grouping.
  std::string string() const;

  auto operator<=>(const Uuid&) const = default;
};

}  // namespace textorra
