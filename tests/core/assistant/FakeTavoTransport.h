#pragma once

// A transport that records each request and completes it when the test says so.

#include <memory>
#include <utility>
#include <vector>

#include "core/assistant/TavoTransport.h"

namespace textorra::testing {

class FakeTavoTransport final : public TavoTransport {
 public:
  struct Sent {
    TavoHttpRequest request;
    Completion done;
    bool cancelled = false;
  };

  std::unique_ptr<TavoTransfer> post(TavoHttpRequest request, Completion done) override {
    sent.push_back(std::make_shared<Sent>(Sent{std::move(request), std::move(done)}));
    return std::make_unique<Transfer>(sent.back());
  }

  // Delivers the outcome of request `index` as the platform would: never once cancelled.
  void complete(std::size_t index, TavoTransportOutcome outcome) {
    auto& entry = *sent.at(index);
    if (!entry.cancelled && entry.done) {
      auto done = std::exchange(entry.done, nullptr);
      done(std::move(outcome));
    }
  }

  std::vector<std::shared_ptr<Sent>> sent;

 private:
  class Transfer final : public TavoTransfer {
   public:
    explicit Transfer(std::shared_ptr<Sent> sent) : sent_(std::move(sent)) {}
    void cancel() override { sent_->cancelled = true; }

   private:
    std::shared_ptr<Sent> sent_;
  };
};

}  // namespace textorra::testing
