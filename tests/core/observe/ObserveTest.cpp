#include <memory>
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
  // A slot's captures are freed when its connection ends: the signal keeps nothing of it.
  auto firstCapture = std::make_shared<int>(1);
  auto secondCapture = std::make_shared<int>(2);
  const std::weak_ptr<int> firstKept = firstCapture;
  const std::weak_ptr<int> secondKept = secondCapture;
  Connection second;
  {
    Connection first = signal.connect([&, capture = std::move(firstCapture)](int v) {
      seen.push_back(v);
      second.disconnect();  // disconnected during emission: not called any more
    });
    second = signal.connect([&, capture = std::move(secondCapture)](int v) { seen.push_back(-v); });
    signal.emit(1);
    EXPECT_TRUE(secondKept.expired());
    EXPECT_FALSE(firstKept.expired());
  }
  signal.emit(2);
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_TRUE(firstKept.expired());
}

// A model whose observer closes the window that owns the model, as a view reacting to a
// change may do.
TEST(Signal, ASlotMayDestroyTheSignalsOwner) {
  struct Model {
    Property<int> value;
  };
  auto model = std::make_unique<Model>();
  std::vector<std::string> calls;
  Connection closes = model->value.changed.connect([&](const int&) {
    calls.push_back("closes");
    model.reset();
  });
  Connection later = model->value.changed.connect([&](const int&) { calls.push_back("later"); });
  model->value.set(1);  // under the sanitizers: no use of the freed model
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"closes"}) << "the signal is gone; nothing follows";
  closes.disconnect();  // the handles outlive the signal harmlessly
}

}  // namespace
}  // namespace textorra
