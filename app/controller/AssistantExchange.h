#pragma once

// The assistant's side of the picker and the form fill: its gate with the settings of now,
// the key read from the keyring off the main thread, and one request awaited until its
// answer or the end of the task that sent it.

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/controller/SessionTask.h"
#include "app/controller/WeakSelf.h"
#include "core/assistant/FormContext.h"
#include "core/assistant/TavoClient.h"
#include "core/assistant/TavoTransport.h"
#include "core/matching/InsertionContext.h"
#include "core/seams/Executor.h"
#include "core/seams/KeychainBackend.h"
#include "core/seams/Scheduler.h"
#include "core/services/AppSettings.h"
#include "platform/system/CallbackAwaitable.h"

namespace textorra::app {

class AssistantExchange {
 public:
  // The gate for one request, given whether there is a key.
  using Gate = std::function<std::optional<TavoSkipReason>(bool hasAPIKey)>;
  using Skip = std::function<void(TavoSkipReason)>;

  // All must outlive this object; the services also every request sent through it.
  AssistantExchange(AppSettings& settings, KeychainBackend& keychain, TavoTransport& transport,
                    Executor& executor, Scheduler& scheduler);
  ~AssistantExchange();
  AssistantExchange(const AssistantExchange&) = delete;
  AssistantExchange& operator=(const AssistantExchange&) = delete;

  // The gate with the settings of now, for one field or a whole form.
  std::optional<TavoSkipReason> fieldSkipReason(const std::optional<InsertionContext>& context,
                                                bool hasAPIKey) const;
  std::optional<TavoSkipReason> formSkipReason(const FormContext& form, bool hasAPIKey) const;

  // Reads the key off the main thread (the keyring may ask the desktop's secret service,
  // which can take its time) and asks `gate` again with what it gave: the settings may have
  // changed meanwhile too. A refusal goes to `skip`. Gives the key for a request that may
  // go out; none when refused, without a key, or when `task` ends or this object goes
  // first.
  QCoro::Task<std::optional<std::string>> keyForRequest(std::shared_ptr<SessionTask> task,
                                                        Gate gate, Skip skip);

  // A client of its own per request: the key and model are the ones of this moment.
  // `timeout` in seconds limits the single-field request.
  TavoClient client(const std::string& key, double timeout) const;

  // Sends one request with `send` and waits for its answer; none once `task` ends first.
  template <class Answer>
  static QCoro::Task<std::optional<Answer>> request(
      std::shared_ptr<SessionTask> task,
      std::function<TavoCall(std::function<void(Answer)>)> send) {
    using Awaited = std::optional<Answer>;
    auto asking = platform::CallbackAwaitable<Awaited>(
        [&](typename platform::CallbackAwaitable<Awaited>::Deliver deliver) {
          task->stopWaiting = [deliver] { deliver(std::nullopt); };
          task->call = send([deliver](Answer answer) { deliver(std::move(answer)); });
        });
    Awaited answer = co_await std::move(asking);
    task->stopWaiting = nullptr;
    co_return answer;
  }

 private:
  AppSettings& settings_;
  KeychainBackend& keychain_;
  TavoTransport& transport_;
  Executor& executor_;
  Scheduler& scheduler_;
  // Reset first on destruction, so a key read that returns late finds this object gone.
  std::shared_ptr<AssistantExchange*> self_ = std::make_shared<AssistantExchange*>(this);
};

}  // namespace textorra::app
