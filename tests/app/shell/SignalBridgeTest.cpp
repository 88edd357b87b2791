#include <QObject>
#include <memory>

#include <gtest/gtest.h>

#include "app/shell/SignalBridge.h"
#include "core/observe/Property.h"

namespace textorra {
namespace {

TEST(SignalBridgeTest, ForwardsChangesUntilTheObserverIsGone) {
  Property<int> value(1);
  int seen = 0;
  {
    QObject observer;
    QObject::connect(bridge(value.changed, &observer), &SignalBridge::changed, &observer,
                     [&] { seen = value.get(); });
    value.set(2);
    EXPECT_EQ(seen, 2);
    value.set(2);  // no change, no signal
    EXPECT_EQ(value.changed.connectionCount(), 1U);
  }
  EXPECT_EQ(value.changed.connectionCount(), 0U);
  value.set(3);
  EXPECT_EQ(seen, 2);
}

TEST(SignalBridgeTest, AModelGoneFirstLeavesTheBridgeHarmless) {
  QObject observer;
  {
    auto value = std::make_unique<Property<int>>(1);
    bridge(value->changed, &observer);
  }
  SUCCEED();  // destroying the observer afterwards must not touch the model (ASan)
}

}  // namespace
}  // namespace textorra
