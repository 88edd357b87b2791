#pragma once

// How often and how recently one snippet was used; the ranker's recency input.

#include <cstdint>

namespace textorra {

struct UsageEntry {
  std::int64_t count = 0;
  double lastUsed = 0;  // seconds since 2001-01-01 00:00:00 UTC

  bool operator==(const UsageEntry&) const = default;
};

}  // namespace textorra
