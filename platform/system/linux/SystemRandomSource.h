#pragma once

#include "core/seams/RandomSource.h"

namespace textorra::platform {

// Bytes from the kernel's random generator (getrandom).
class SystemRandomSource final : public RandomSource {
 public:
  void fill(std::span<std::uint8_t> bytes) override;
};

}  // namespace textorra::platform
