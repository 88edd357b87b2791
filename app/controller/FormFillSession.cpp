/*
 * Fills the form in front in two stages: it first reads the fields and shows a panel with proposed
 * entries, then pastes the confirmed values into the target application. `open` checks permissions
 * and exclusions and starts `run`, which reads the form, shows the panel and asks the assistant.
 * `submit` turns the model's rows into fill items, tears the panel state down and hands over to
 * `runFill`. The current `task_` marks which panel session is valid, while `filling_` outlives the
 * panel and blocks a new one until the fill is done. Coroutines hold the session weakly and look
 * it up again after a wait before they use it.
 */
#include "app/controller/FormFillSession.h"

#include <QTimeZone>
#include <algorithm>
#include <set>

#include <unistd.h>

#include "app/AppIdentity.h"
#include "app/controller/FormValues.h"
#include "core/services/ClipboardSwap.h"
#include "platform/system/CallbackAwaitable.h"

namespace textorra::app {

namespace {

// The assistant gets a whole form at once, and the panel is usable while it thinks.
constexpr double kFormTavoTimeout = 8.0;
// Goes into the client as its single-field limit; the form request is given kFormTavoTimeout in
// its own call.
constexpr double kFieldTavoTimeout = 2.0;

// `items` counts the fields handed to the filler, so skipped ones are not part of it. With 2
// filled of 3 items and one skipped field the text is "2 Felder ausgefüllt, 1 nicht erreichbar · 1
// übersprungen: " and that field's message.
std::string fillSummary(std::size_t filled, std::size_t items,
                        const std::vector<std::string>& skipped) {
  std::string summary = filled == 1 ? std::string("1 Feld ausgefüllt")
                                    : std::to_string(filled) + " Felder ausgefüllt";
  if (filled < items) {
    summary += ", " + std::to_string(items - filled) + " nicht erreichbar";
  }
  if (skipped.size() == 1) {
    summary += " · 1 übersprungen: " + skipped.front();
  } else if (skipped.size() > 1) {
    summary += " · " + std::to_string(skipped.size()) + " übersprungen (Wert fehlt)";
  }
  return summary;
}

}  // namespace

// `filler_` is built from parts of `road_`, so `road_` must stay declared before it in the class.
FormFillSession::FormFillSession(FormFillRoad road)
    : road_(std::move(road)),
      filler_(road_.accessibilityReads, road_.workspace, road_.keys, road_.scheduler) {}

FormFillSession::~FormFillSession() {
  // Goes first, so that whatever the cancel below wakes or calls back finds the session gone.
  self_.reset();
  cancel();
}

void FormFillSession::open() {
  // `cancel` does not clear this flag; `runFill` does when the filler returns, so two fills cannot
  // overlap.
  if (filling_) {
    road_.showToast("Formular wird gerade ausgefüllt …");
    return;
  }
  // Read again first, so that a permission granted a moment ago counts. The check at launch then
  // catches the case where it is granted now but was not when the application started.
  road_.permissions.refreshAccessibility();
  if (!road_.permissions.accessibilityGranted()) {
    road_.showToast("Formular füllen braucht die Bedienungshilfen (Einstellungen → Allgemein)");
    return;
  }
  if (!road_.permissions.accessibilityGrantedAtLaunch()) {
    road_.showToast("Starte Textorra einmal neu, dann klappt Formular füllen");
    return;
  }
  if (road_.ownFields != nullptr && road_.ownFields->windowInFront()) {
    // Our window in front holds no form to fill; the workspace's application is the one
    // the user was in before it, whose form is not in front.
    road_.closePicker();
    cancel();
    road_.showToast("Kein Fenster mit Formular gefunden");
    return;
  }
  std::optional<platform::RunningApplication> front = road_.workspace.frontmostApplication();
  // Our own form-fill panel has the keyboard but is no application of its own: the form
  // behind it is still the one in front.
  if (front && front->processIdentifier == ::getpid() && snapshot_) {
    front = snapshot_->app;
  }
  if (front && front->bundleIdentifier) {
    const std::vector<std::string>& excluded = *road_.settings.excludedBundleIDs;
    if (std::find(excluded.begin(), excluded.end(), *front->bundleIdentifier) != excluded.end()) {
      road_.showToast("„" + front->localizedName.value_or(*front->bundleIdentifier) +
                      "“ ist ausgeschlossen (Einstellungen → Datenschutz)");
      return;
    }
  }
  // The refusals for permissions and exclusion have returned by now, so they leave the picker and
  // an open form panel as they were. The cancel has to follow the lookup of `front`, which may
  // come from the `snapshot_` it clears.
  road_.closePicker();
  cancel();
  if (!front) {
    road_.showToast("Kein Fenster mit Formular gefunden");
    return;
  }
  // A fresh task for this panel session: callbacks compare against it, and cancelling it stops the
  // steps of this session without touching a later one.
  task_ = std::make_shared<SessionTask>();
  run(self_, task_, *front);
}

// Takes its arguments by value because they must live across the waits. The session may be
// destroyed or cancelled during the read or the loading of the store, so both are checked again
// before the next step.
QCoro::Task<> FormFillSession::run(WeakSelf<FormFillSession> self,
                                   std::shared_ptr<SessionTask> task,
                                   platform::RunningApplication target) {
  FormFillSession* session = alive(self);
  if (session == nullptr) {
    co_return;
  }
  auto reading = session->road_.formReader.read(std::move(target), true, FormReader::formFillLimits,
                                                [task] { return task->cancelled; });
  std::optional<FormReader::Snapshot> snapshot = co_await std::move(reading);
  session = alive(self);
  if (session == nullptr || task->cancelled) {
    co_return;
  }
  if (!snapshot) {
    session->road_.showToast("Kein Fenster mit Formular gefunden");
    co_return;
  }
  if (snapshot->form.fields.empty()) {
    session->road_.showToast("Keine ausfüllbaren Felder in „" + snapshot->form.appName +
                             "“ gefunden");
    co_return;
  }
  if (!session->road_.storeLoading.loaded()) {
    // The rows are the entries: they are awaited, not proposed from an empty list.
    co_await platform::CallbackAwaitable<bool>(
        [session](platform::CallbackAwaitable<bool>::Deliver deliver) {
          session->road_.storeLoading.whenSettled([deliver](bool loaded) { deliver(loaded); });
        });
    session = alive(self);
    if (session == nullptr || task->cancelled) {
      co_return;
    }
  }
  // Taken after the wait above, when the list has settled, and copied so that the assistant's
  // request does not depend on the store while it is under way.
  std::vector<Snippet> snippets = session->road_.store.snippets();
  session->show(std::move(*snapshot), task);
  auto asking = askTavo(self, task, session->model_, std::move(snippets));
  co_await std::move(asking);
}

// The model and the values share one index, so an id proposed in a row is looked up among the same
// entries when its value is needed.
void FormFillSession::show(FormReader::Snapshot snapshot,
                           const std::shared_ptr<SessionTask>& task) {
  auto entries = std::make_shared<const SnippetIndex>(road_.store.snippets());
  auto values =
      std::make_shared<FormValues>(entries, road_.keyring, std::string(snippetKeychainService()));
  auto model =
      std::make_shared<FormFillModel>(snapshot.form, entries, *road_.settings.thresholds,
                                      [values](std::string_view id) { return values->lookup(id); });
  // Copied before the snapshot is moved away; the panel's callback keeps it to bring the target
  // application back to the front.
  const platform::RunningApplication app = snapshot.app;
  snapshot_ = std::move(snapshot);
  road_.lastFormContext.set(snapshot_->form);
  model_ = model;
  values_ = values;
  // The model's lookup holds `values`, and `values` holds the callback below, so strong pointers
  // in that callback would form a ring that keeps both alive.
  const WeakSelf<FormFillSession> self = self_;
  // Rows wait for their keyring values without a message; once one is here they are checked
  // and asked again, and a fill the user asked for meanwhile starts when none is missing.
  values->setOnArrived([self, weakModel = std::weak_ptr<FormFillModel>(model),
                        weakValues = std::weak_ptr<FormValues>(values)] {
    if (const auto arrivedFor = weakModel.lock()) {
      arrivedFor->valuesArrived();
    }
    // The model is told in any case, but a submit needs the values still to be the session's
    // current ones. With two values outstanding, the first arrival finds `reading()` still true
    // and the second one submits.
    FormFillSession* session = alive(self);
    const auto current = weakValues.lock();
    if (session != nullptr && current != nullptr && session->values_ == current &&
        session->submitWhenRead_ && !current->reading()) {
      session->submit();
    }
  });
  FormFillView::Callbacks callbacks;
  // A click that arrives after this panel was cancelled or replaced finds another `task_`, or
  // none, and does nothing.
  callbacks.onSubmit = [self, task] {
    FormFillSession* session = alive(self);
    if (session != nullptr && session->task_ == task) {
      session->submit();
    }
  };
  callbacks.onCancel = [self, task] {
    FormFillSession* session = alive(self);
    if (session != nullptr && session->task_ == task) {
      session->cancel();
    }
  };
  callbacks.onCheckValues = [model, resolve = values->resolver()] { model->checkValues(resolve); };
  platform::Workspace& workspace = road_.workspace;
  panel_ = std::make_unique<FormFillPanel>(
      model, values->resolver(), road_.screens, [&workspace, app] { workspace.activate(app); },
      std::move(callbacks));
  panel_->show();
}

// Works on the shared `model` after the waits, not on the session's `model_`, which may be empty
// or belong to a newer panel by then. The status ends as skipped, done or failed, and stays as it
// was when the task ends first.
QCoro::Task<> FormFillSession::askTavo(WeakSelf<FormFillSession> self,
                                       std::shared_ptr<SessionTask> task,
                                       std::shared_ptr<FormFillModel> model,
                                       std::vector<Snippet> snippets) {
  FormFillSession* session = alive(self);
  if (session == nullptr) {
    co_return;
  }
  AssistantExchange& assistant = session->road_.assistant;
  // The gate first, as if there were a key: the keyring is read only for a request that
  // will be sent.
  if (const std::optional<TavoSkipReason> reason = assistant.formSkipReason(model->form(), true)) {
    model->setTavoStatus(TavoStatus::skipped(*reason));
    co_return;
  }
  // The lambdas here and in the request below may refer to locals, since this coroutine's frame
  // stays in place while it waits for them.
  auto keying = assistant.keyForRequest(
      task,
      [&assistant, &model](bool hasAPIKey) {
        return assistant.formSkipReason(model->form(), hasAPIKey);
      },
      [&model](TavoSkipReason reason) { model->setTavoStatus(TavoStatus::skipped(reason)); });
  const std::optional<std::string> key = co_await std::move(keying);
  // Nothing to report here: a refusal has already set its status through the skip callback.
  if (alive(self) == nullptr || !key) {
    co_return;
  }
  model->setTavoStatus(TavoStatus::loading());
  const TavoClient client = assistant.client(*key, kFieldTavoTimeout);
  using Answer = TavoClient::FormResult;
  auto asking = AssistantExchange::request<Answer>(
      task, [&client, &model, &snippets](std::function<void(Answer)> deliver) {
        return client.suggestForm(model->form(), snippets, kFormTavoTimeout, std::move(deliver));
      });
  const std::optional<Answer> answer = co_await std::move(asking);
  if (!answer || task->cancelled) {
    co_return;
  }
  if (const auto* suggestions = std::get_if<0>(&*answer)) {
    model->applyTavo(*suggestions);
    model->setTavoStatus(TavoStatus::done());
  } else {
    model->setTavoStatus(TavoStatus::failed(std::get<TavoError>(*answer)));
  }
}

// Can be called at any time and repeatedly, since empty members are passed over. It ends the panel
// session but not a running fill, which carries no task.
void FormFillSession::cancel() {
  // Emptied before the task is cancelled, so a callback that runs during the cancel no longer
  // matches `task_`.
  if (const auto task = std::exchange(task_, nullptr)) {
    task->cancel();
  }
  if (panel_) {
    panel_->orderOut();
    panel_.reset();
  }
  model_.reset();
  values_.reset();
  submitWhenRead_ = false;
  snapshot_.reset();
}

// Plans the values while the panel is still up. When a value is missing, the panel stays and the
// request is remembered; otherwise the session state is torn down before anything is pasted.
void FormFillSession::submit() {
  if (!snapshot_ || !model_ || !values_) {
    return;
  }
  // Held locally, like the copy of the snapshot below, because `cancel` drops the members while
  // the rows and elements are still needed.
  const std::shared_ptr<FormFillModel> model = model_;
  const std::optional<std::vector<FormFillPlan>> planned =
      model->plannedFills(road_.clock.now(), QTimeZone::systemTimeZoneId().toStdString(),
                          road_.inserter.originalClipboardText(), values_->resolver());
  if (!planned) {
    // A value is still on its way from the keyring; its arrival submits again.
    submitWhenRead_ = true;
    return;
  }
  const std::vector<FormFillPlan>& plans = *planned;
  const FormReader::Snapshot snapshot = *snapshot_;
  cancel();

  std::vector<FormFiller::Item> items;
  std::vector<std::string> skipped;
  for (const FormFillPlan& plan : plans) {
    // A failed plan goes to the summary and is no item. Of three plans with one error and two
    // reachable fields, two items go to the filler and one message is kept.
    if (const auto* error = std::get_if<FormFillError>(&plan.result)) {
      skipped.push_back(error->userMessage());
      continue;
    }
    const auto element = snapshot.elements.find(plan.fieldID);
    if (element != snapshot.elements.end()) {
      items.push_back(
          {plan.fieldID, element->second, std::get<Expansion>(plan.result).text, plan.concealed});
    }
  }
  // Usage counts only what reaches a field, so the rows are kept for after the fill.
  std::vector<std::pair<std::string, std::string>> rowEntries;
  // Rows without an entry have no usage to count.
  for (const FormFillRow& row : model->rows()) {
    if (row.snippetID) {
      rowEntries.emplace_back(row.field.id, *row.snippetID);
    }
  }
  // A picker paste still waiting to give the user's clipboard back gives it back now:
  // the fill saves the clipboard to restore when it first pastes, and that must be the
  // user's, not the picker's text (which may be protected).
  road_.inserter.finishPending();
  // Set before the call, because the coroutine starts running at once and may already clear it
  // before the call returns.
  filling_ = true;
  runFill(self_, std::move(items), snapshot.app, std::move(skipped), std::move(rowEntries));
}

QCoro::Task<> FormFillSession::runFill(
    WeakSelf<FormFillSession> self, std::vector<FormFiller::Item> items,
    platform::RunningApplication target, std::vector<std::string> skipped,
    std::vector<std::pair<std::string, std::string>> rowEntries) {
  FormFillSession* session = alive(self);
  if (session == nullptr) {
    co_return;
  }
  // Copied out of the session, so the result can still be shown if the session is gone when the
  // fill ends.
  const std::function<void(const std::string&)> showToast = session->road_.showToast;
  // The count and the ids are taken now, because `items` is moved into the filler below.
  const std::size_t itemCount = items.size();
  std::set<std::string> planned;
  for (const FormFiller::Item& item : items) {
    planned.insert(item.fieldId);
  }
  auto filling = session->filler_.fill(std::move(items), std::move(target),
                                       ClipboardSwap(session->road_.pasteboard));
  const std::vector<std::string> filled = co_await std::move(filling);
  session = alive(self);
  if (session != nullptr) {
    session->filling_ = false;
    // An entry counts when its field was both sent to the filler and reported back as filled;
    // skipped and unreachable fields leave its usage unchanged.
    for (const auto& [fieldID, snippetID] : rowEntries) {
      if (planned.contains(fieldID) &&
          std::find(filled.begin(), filled.end(), fieldID) != filled.end()) {
        session->road_.usage.record(snippetID);
      }
    }
  }
  if (showToast) {
    showToast(fillSummary(filled.size(), itemCount, skipped));
  }
}

}  // namespace textorra::app
