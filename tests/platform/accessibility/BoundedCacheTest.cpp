/*
 * Checks that a full cache is emptied as a whole for a new key, while a known key leaves it alone.
 */
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "platform/accessibility/linux/BoundedCache.h"

namespace textorra::platform::atspi {
namespace {

TEST(BoundedCache, StartsAfreshOnlyWhenANewKeyWouldPassTheBound) {
  std::unordered_map<std::string, int> cache;
  for (int i = 0; i < 3; ++i) {
    makeRoomFor(cache, std::to_string(i), 3);
    cache[std::to_string(i)] = i;
  }
  ASSERT_EQ(cache.size(), 3u);

  makeRoomFor(cache, "1", 3);  // known: its entry is only replaced
  EXPECT_EQ(cache.size(), 3u);

  // A fourth key at a bound of three drops all entries; inserting it is left to the caller.
  makeRoomFor(cache, "new", 3);
  EXPECT_TRUE(cache.empty());
}

}  // namespace
}  // namespace textorra::platform::atspi
