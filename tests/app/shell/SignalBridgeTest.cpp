#include <QObject>
#include <memory>

#include <gtest/gtest.h>

#include "app/shell/SignalBridge.h"
#include "core/observe/Property.h"

namespace textorra::app {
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
  }
  // A slot still connected would reach the gone bridge (ASan reports it).
  value.set(3);
  EXPECT_EQ(seen, 2);
}

TEST(SignalBridgeTest, AModelGoneFirstLeavesTheBridgeHarmless) {
  QObject observer;
  SignalBridge* stale = nullptr;
  {
    auto gone = std::make_unique<Property<int>>(1);
    stale = bridge(gone->changed, &observer);
  }
  // A model made now is likely to take the gone one's memory: a bridge that still reached
  // into the gone model would disconnect this one's first slot.
  Property<int> value(1);
  int seen = 0;
  QObject::connect(bridge(value.changed, &observer), &SignalBridge::changed, &observer,
                   [&] { seen = value.get(); });
  delete stale;
  value.set(2);
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace textorra::app
