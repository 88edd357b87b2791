/*
 * Decides whether an assistant request may go out, fetches the key for it and builds the client
 * that sends it. Both gate checks use the settings at the moment of the call, so a caller can ask
 * before the keyring is read and keyForRequest can ask again afterwards. The key read suspends the
 * coroutine, and either the finished read or the end of the task wakes it.
 */
#include "app/controller/AssistantExchange.h"

#include <set>
#include <vector>

#include "core/assistant/TavoGate.h"
#include "core/store/KeychainStore.h"

namespace textorra::app {
namespace {

std::set<std::string> asSet(const std::vector<std::string>& values) {
  return {values.begin(), values.end()};
}

}  // namespace

AssistantExchange::AssistantExchange(AppSettings& settings, KeychainBackend& keychain,
                                     TavoTransport& transport, Executor& executor,
                                     Scheduler& scheduler)
    : settings_(settings),
      keychain_(keychain),
      transport_(transport),
      executor_(executor),
      scheduler_(scheduler) {}

AssistantExchange::~AssistantExchange() {
  self_.reset();
}

std::optional<TavoSkipReason> AssistantExchange::fieldSkipReason(
    const std::optional<InsertionContext>& context, bool hasAPIKey) const {
  return TavoGate::skipReason(context, *settings_.tavoEnabled, hasAPIKey,
                              settings_.hasTavoConsent(), asSet(*settings_.excludedBundleIDs));
}

std::optional<TavoSkipReason> AssistantExchange::formSkipReason(const FormContext& form,
                                                                bool hasAPIKey) const {
  return TavoGate::formSkipReason(form, *settings_.tavoEnabled, hasAPIKey,
                                  settings_.hasTavoConsent(), asSet(*settings_.excludedBundleIDs));
}

QCoro::Task<std::optional<std::string>> AssistantExchange::keyForRequest(
    std::shared_ptr<SessionTask> task, Gate gate, Skip skip) {
  // Copied before the wait, because self_ is out of reach once this object is gone.
  const WeakSelf<AssistantExchange> self = self_;
  using Key = std::optional<std::optional<std::string>>;
  // The outer optional is empty when the wait was ended early, the inner one when the keyring gave
  // no key. The first leaves silently, the second still goes to the gate so that the refusal gets
  // its reason.
  auto reading = platform::CallbackAwaitable<Key>(
      [&task, &executor = executor_, &scheduler = scheduler_,
       &keychain = keychain_](platform::CallbackAwaitable<Key>::Deliver deliver) {
        task->stopWaiting = [deliver] { deliver(std::nullopt); };
        platform::runOffMainThread<Key>(
            executor, scheduler, [&keychain] { return Key(KeychainStore::apiKey.read(keychain)); },
            deliver);
      });
  const Key read = co_await std::move(reading);
  task->stopWaiting = nullptr;
  if (alive(self) == nullptr || task->cancelled || !read) {
    co_return std::nullopt;
  }
  const std::optional<std::string>& key = *read;
  if (const std::optional<TavoSkipReason> reason = gate(key.has_value())) {
    skip(*reason);
    co_return std::nullopt;
  }
  co_return key;
}

TavoClient AssistantExchange::client(const std::string& key, double timeout) const {
  return TavoClient(key, *settings_.model, timeout, TavoClient::endpoint(), transport_, scheduler_);
}

}  // namespace textorra::app
