// The assistant's and the form hint's steps on the picker road: two tasks per picker
// session, started right after the picker shows. Their results reach the panel model with
// the session that asked, so a late answer never lands in a newer session.

#include <algorithm>
#include <set>

#include "app/context/Awaiting.h"
#include "app/controller/AppController.h"
#include "app/controller/SessionTask.h"
#include "core/assistant/TavoClient.h"
#include "core/assistant/TavoGate.h"
#include "core/store/KeychainStore.h"
#include "platform/system/Pause.h"

namespace textorra::app {

namespace {

// The assistant's answer for one field must come quickly: the picker is already open.
constexpr double kTavoTimeout = 2.0;
// The form hint waits this long before reading, so a quick choice never pays for it.
constexpr double kFormHintDelay = 0.08;

}  // namespace

QCoro::Task<std::optional<std::string>> AppController::lookUpHost(URLHostReader& reader,
                                                                  std::string bundleID) {
  // Named before it is awaited: g++ 12 destroys temporaries of a co_await twice.
  auto lookup = reader.host(bundleID);
  co_return co_await std::move(lookup);
}

std::optional<TavoSkipReason> AppController::tavoSkipReason(
    const std::optional<InsertionContext>& context, bool hasAPIKey) {
  const std::vector<std::string>& excluded = *settings_.excludedBundleIDs;
  return TavoGate::skipReason(context, *settings_.tavoEnabled, hasAPIKey,
                              settings_.hasTavoConsent(),
                              std::set<std::string>(excluded.begin(), excluded.end()));
}

void AppController::startTavo(const std::optional<InsertionContext>& context, const Uuid& session) {
  // The gate first, as if there were a key: a refusal for any other reason needs no look
  // into the keyring, which is read only for a request that will be sent.
  if (const std::optional<TavoSkipReason> reason = tavoSkipReason(context, true)) {
    panelModel_.skipTavo(*reason);
    return;
  }
  // An older task is left to run: the panel model drops its answer by the session.
  tavoTask_ = std::make_shared<SessionTask>();
  runTavo(self_, tavoTask_, context, session);
}

QCoro::Task<> AppController::runTavo(WeakSelf self, std::shared_ptr<SessionTask> task,
                                     std::optional<InsertionContext> context, Uuid session) {
  AppController* controller = aliveController(self);
  if (controller == nullptr) {
    co_return;
  }
  // The keyring may ask the desktop's secret service, which can take its time.
  auto reading =
      readAPIKey(task, controller->executor_, controller->scheduler_, controller->keychain_);
  const std::optional<std::optional<std::string>> read = co_await std::move(reading);
  task->stopWaiting = nullptr;
  controller = aliveController(self);
  if (controller == nullptr || task->cancelled || !read) {
    co_return;
  }
  const std::optional<std::string>& key = *read;

  // Asked again with what the keyring gave: the settings may have changed meanwhile too.
  AppSettings& settings = controller->settings_;
  const std::optional<TavoSkipReason> reason = controller->tavoSkipReason(context, key.has_value());
  if (reason) {
    controller->panelModel_.skipTavo(*reason);
    co_return;
  }
  if (!context || !key) {
    co_return;
  }
  std::vector<Snippet> snippets;
  for (const RankedSnippet& row : controller->panelModel_.items()) {
    snippets.push_back(row.snippet());
  }
  // A client of its own per request: the key and model are the ones of this moment.
  const TavoClient client(*key, *settings.model, kTavoTimeout, TavoClient::endpoint(),
                          controller->tavoTransport_, controller->scheduler_);

  auto hostLookup = controller->hostReader_.host(context->bundleID);
  context->urlHost = co_await std::move(hostLookup);
  if (task->cancelled) {
    co_return;
  }
  controller = aliveController(self);
  if (controller != nullptr) {
    controller->setLastContext(context);
  }

  using Answer = std::optional<TavoClient::SuggestionResult>;
  auto asking = CallbackAwaitable<Answer>([&](CallbackAwaitable<Answer>::Deliver deliver) {
    task->stopWaiting = [deliver] { deliver(std::nullopt); };
    task->call = client.suggest(*context, snippets, [deliver](TavoClient::SuggestionResult result) {
      deliver(std::move(result));
    });
  });
  const Answer answer = co_await std::move(asking);
  task->stopWaiting = nullptr;
  controller = aliveController(self);
  if (!answer || controller == nullptr) {
    co_return;
  }
  controller->panelModel_.applyTavo(*answer, session);
}

void AppController::startFormHint(const Uuid& session) {
  if (formHintTask_) {
    formHintTask_->cancel();
  }
  if (!permissions_.accessibilityGranted() || !permissions_.accessibilityGrantedAtLaunch()) {
    return;
  }
  if (!targetApp_ || !targetApp_->bundleIdentifier) {
    return;
  }
  const std::vector<std::string>& excluded = *settings_.excludedBundleIDs;
  if (std::find(excluded.begin(), excluded.end(), *targetApp_->bundleIdentifier) !=
      excluded.end()) {
    return;
  }
  formHintTask_ = std::make_shared<SessionTask>();
  runFormHint(self_, formHintTask_, *targetApp_, session);
}

QCoro::Task<> AppController::runFormHint(WeakSelf self, std::shared_ptr<SessionTask> task,
                                         platform::RunningApplication target, Uuid session) {
  AppController* controller = aliveController(self);
  if (controller == nullptr) {
    co_return;
  }
  auto waiting = platform::pause(controller->scheduler_, kFormHintDelay, &task->interruption);
  co_await std::move(waiting);
  controller = aliveController(self);
  if (controller == nullptr || task->cancelled) {
    co_return;
  }
  auto reading = controller->formReader_.read(std::move(target), false, FormReader::formHintLimits,
                                              [task] { return task->cancelled; });
  const std::optional<FormReader::Snapshot> snapshot = co_await std::move(reading);
  controller = aliveController(self);
  if (!snapshot || task->cancelled || controller == nullptr) {
    co_return;
  }
  controller->panelModel_.setFormHint(snapshot->form.suggestsFormFill(), session);
}

void AppController::cancelSessionTasks() {
  for (std::shared_ptr<SessionTask>* task : {&tavoTask_, &formHintTask_}) {
    if (const auto stopping = std::exchange(*task, nullptr)) {
      stopping->cancel();
    }
  }
}

}  // namespace textorra::app
