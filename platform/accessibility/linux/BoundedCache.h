#pragma once

// The session's caches by application or element fill up for as long as the program runs:
// each starts afresh when full rather than growing without end.

#include <cstddef>

namespace textorra::platform::atspi {

// Empties `cache` when it holds `most` entries and `key` would add one more.
template <class Cache>
void makeRoomFor(Cache& cache, const typename Cache::key_type& key, std::size_t most) {
  if (cache.size() >= most && !cache.contains(key)) {
    cache.clear();
  }
}

}  // namespace textorra::platform::atspi
