#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/observe/Property.h"

namespace textorra {
namespace {

TEST(Property, AssignmentNotifiesOnlyRealChangesEditsAlways) {
  Property<std::vector<std::string>> ids({"a"});
  int notified = 0;
  const Connection connection = ids.changed.connect([&](const auto&) { ++notified; });

  EXPECT_FALSE(ids.set({"a"}));
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(ids.set({"a", "b"}));
  EXPECT_EQ(notified, 1);
  ids.edit([](auto&) {});
  EXPECT_EQ(notified, 2);
  ids.edit([](auto& list) { list.push_back("c"); });
  EXPECT_EQ(ids->size(), 3u);
  EXPECT_EQ(notified, 3);
}

TEST(Signal, ConnectionsEndWithTheirHandleAndDuringEmission) {
  Signal<int> signal;
  std::vector<int> seen;
  Connection second;
  {
    Connection first = signal.connect([&](int v) {
      seen.push_back(v);
      second.disconnect();  // disconnected during emission: not called any more
    });
    second = signal.connect([&](int v) { seen.push_back(-v); });
    signal.emit(1);
    EXPECT_EQ(signal.connectionCount(), 1u);
  }
  signal.emit(2);
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_EQ(signal.connectionCount(), 0u);
}

}  // namespace
}  // namespace textorra
