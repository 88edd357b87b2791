// The form-fill road: from the shortcut (or the tray, or a "fill" link) to the form read,
// the panel with the proposals and the assistant's answer, and the fill of the ticked rows.

#include <QTimeZone>
#include <algorithm>
#include <set>

#include <unistd.h>

#include "app/AppIdentity.h"
#include "app/context/Awaiting.h"
#include "app/controller/AppController.h"
#include "app/controller/FormValues.h"
#include "app/controller/SessionTask.h"
#include "core/assistant/TavoGate.h"
#include "core/services/ClipboardSwap.h"
#include "core/store/KeychainStore.h"

namespace textorra::app {

namespace {

// The assistant gets a whole form at once, and the panel is usable while it thinks.
constexpr double kFormTavoTimeout = 8.0;
// Given to the client when it is built; the form request passes its own 8 s instead.
constexpr double kFieldTavoTimeout = 2.0;

std::set<std::string> asSet(const std::vector<std::string>& values) {
  return {values.begin(), values.end()};
}

// `items` counts the fields the fill was given, and `skipped` holds the rows that never became
// items. With 3 filled of 5 items and one skipped row the text is "3 Felder ausgefüllt, 2 nicht
// erreichbar · 1 übersprungen: " followed by that row's message.
std::string fillSummary(std::size_t filled, std::size_t items,
                        const std::vector<std::string>& skipped) {
  std::string summary = filled == 1 ? std::string("1 Feld ausgefüllt")
                                    : std::to_string(filled) + " Felder ausgefüllt";
  // The comparison also keeps the unsigned subtraction below from wrapping round.
  if (filled < items) {
    summary += ", " + std::to_string(items - filled) + " nicht erreichbar";
  }
  // A single skipped row is explained with its own message; for several, the count and one general
  // reason keep the toast short.
  if (skipped.size() == 1) {
    summary += " · 1 übersprungen: " + skipped.front();
  } else if (skipped.size() > 1) {
    summary += " · " + std::to_string(skipped.size()) + " übersprungen (Wert fehlt)";
  }
  return summary;
}

}  // namespace

// Set by submitFormFill() just before the fill starts and cleared by runFill() once it has ended.
bool AppController::isFillingForm() const {
  return filling_;
}

// Whether there is a key is passed in, not looked up, so that the gate can be asked before the
// keyring has been read. The settings are read afresh at each call.
std::optional<TavoSkipReason> AppController::formTavoSkipReason(const FormContext& form,
                                                                bool hasAPIKey) {
  return TavoGate::formSkipReason(form, *settings_.tavoEnabled, hasAPIKey,
                                  settings_.hasTavoConsent(), asSet(*settings_.excludedBundleIDs));
}

// The refusals before cancelFormFill() leave a form-fill session that is already open untouched.
// From that call on the old session is gone, even if no application is found in front.
void AppController::openFormFill() {
  if (filling_) {
    showToast_("Formular wird gerade ausgefüllt …");
    return;
  }
  permissions_.refreshAccessibility();
  if (!permissions_.accessibilityGranted()) {
    showToast_("Formular füllen braucht die Bedienungshilfen (Einstellungen → Allgemein)");
    return;
  }
  // Reached when the permission is there now but was not at launch; the user is asked to restart.
  if (!permissions_.accessibilityGrantedAtLaunch()) {
    showToast_("Starte Textorra einmal neu, dann klappt Formular füllen");
    return;
  }
  std::optional<platform::RunningApplication> front = workspace_.frontmostApplication();
  // Our own form-fill panel has the keyboard but is no application of its own: the form
  // behind it is still the one in front.
  if (front && front->processIdentifier == ::getpid() && formSnapshot_) {
    // Copied here because cancelFormFill() below clears the snapshot it comes from.
    front = formSnapshot_->app;
  }
  // An application without an identifier cannot be matched against the excluded ones and goes on.
  if (front && front->bundleIdentifier) {
    const std::vector<std::string>& excluded = *settings_.excludedBundleIDs;
    if (std::find(excluded.begin(), excluded.end(), *front->bundleIdentifier) != excluded.end()) {
      showToast_("„" + front->localizedName.value_or(*front->bundleIdentifier) +
                 "“ ist ausgeschlossen (Einstellungen → Datenschutz)");
      return;
    }
  }
  if (isPanelVisible()) {
    closePanel();
  }
  cancelFormFill();
  if (!front) {
    showToast_("Kein Fenster mit Formular gefunden");
    return;
  }
  // A fresh task for each opening: the panel's callbacks compare it with formTask_ to tell whether
  // their session is still the current one.
  formTask_ = std::make_shared<SessionTask>();
  runFormFill(self_, formTask_, *front);
}

// Works through `self` and its own copies of the arguments, because the controller or the session
// can end during a wait. After each wait whose result it still uses, the controller is looked up
// again and the task checked before going on.
QCoro::Task<> AppController::runFormFill(WeakSelf self, std::shared_ptr<SessionTask> task,
                                         platform::RunningApplication target) {
  AppController* controller = aliveController(self);
  if (controller == nullptr) {
    co_return;
  }
  auto reading = controller->formReader_.read(std::move(target), true, FormReader::formFillLimits,
                                              [task] { return task->cancelled; });
  std::optional<FormReader::Snapshot> snapshot = co_await std::move(reading);
  controller = aliveController(self);
  // A cancelled session ends here without a toast; the messages below are for one the user still
  // waits for.
  if (controller == nullptr || task->cancelled) {
    co_return;
  }
  if (!snapshot) {
    controller->showToast_("Kein Fenster mit Formular gefunden");
    co_return;
  }
  if (snapshot->form.fields.empty()) {
    controller->showToast_("Keine ausfüllbaren Felder in „" + snapshot->form.appName +
                           "“ gefunden");
    co_return;
  }
  if (!controller->storeLoaded_) {
    // The rows are the entries: they are awaited, not proposed from an empty list.
    co_await CallbackAwaitable<bool>([controller](CallbackAwaitable<bool>::Deliver deliver) {
      // The delivered value only ends the wait; it is not looked at.
      controller->whenStoreSettled([deliver](bool loaded) { deliver(loaded); });
    });
    controller = aliveController(self);
    if (controller == nullptr || task->cancelled) {
      co_return;
    }
  }
  // Copied after the wait, so the assistant is asked about the loaded entries. The copy stays the
  // same while the request runs, even if the store changes.
  std::vector<Snippet> snippets = controller->store_.snippets();
  // Must come before the next line, which passes on the formModel_ set in here.
  controller->showFormFill(std::move(*snapshot), task);
  auto asking = askTavoForForm(self, task, controller->formModel_, std::move(snippets));
  co_await std::move(asking);
}

void AppController::showFormFill(FormReader::Snapshot snapshot,
                                 const std::shared_ptr<SessionTask>& task) {
  // One index shared by the model and the values, so both work from the same state of the entries.
  auto entries = std::make_shared<const SnippetIndex>(store_.snippets());
  auto values = std::make_shared<FormValues>(
      entries, keychain_, std::string(snippetKeychainService()), executor_, scheduler_);
  // The lookup keeps `values` alive for as long as the model lives. The arrival callback below
  // therefore holds both weakly: a strong reference back to the model would form a ring that is
  // never freed.
  auto model =
      std::make_shared<FormFillModel>(snapshot.form, entries, *settings_.thresholds,
                                      [values](std::string_view id) { return values->lookup(id); });
  // Taken before the snapshot is moved away on the next line; the panel needs it to bring the
  // application back to the front.
  const platform::RunningApplication app = snapshot.app;
  formSnapshot_ = std::move(snapshot);
  setLastFormContext(formSnapshot_->form);
  formModel_ = model;
  formValues_ = values;
  const WeakSelf self = self_;
  // Rows wait for their keyring values without a message; once one is here they are checked
  // and asked again, and a fill the user asked for meanwhile starts when none is missing.
  values->setOnArrived([self, weakModel = std::weak_ptr<FormFillModel>(model),
                        weakValues = std::weak_ptr<FormValues>(values)] {
    if (const auto arrivedFor = weakModel.lock()) {
      arrivedFor->valuesArrived();
    }
    AppController* controller = aliveController(self);
    const auto current = weakValues.lock();
    // Comparing with formValues_ keeps a late arrival for an earlier form from submitting the
    // current one. While other values are still being read, the fill goes on waiting.
    if (controller != nullptr && current != nullptr && controller->formValues_ == current &&
        controller->submitWhenRead_ && !current->reading()) {
      controller->submitFormFill();
    }
  });
  FormFillView::Callbacks callbacks;
  callbacks.onSubmit = [self, task] {
    AppController* controller = aliveController(self);
    // A panel whose session has been replaced must not submit the form of the new one.
    if (controller != nullptr && controller->formTask_ == task) {
      controller->submitFormFill();
    }
  };
  callbacks.onCancel = [self, task] {
    AppController* controller = aliveController(self);
    if (controller != nullptr && controller->formTask_ == task) {
      controller->cancelFormFill();
    }
  };
  callbacks.onCheckValues = [model, resolve = values->resolver()] { model->checkValues(resolve); };
  platform::Workspace& workspace = workspace_;
  // The activation callback holds the workspace and a copy of the application, not the controller.
  formPanel_ = std::make_unique<FormFillPanel>(
      model, values->resolver(), screens_, [&workspace, app] { workspace.activate(app); },
      std::move(callbacks));
  // Shown once the snapshot, model and values are in place, since submitFormFill() returns without
  // doing anything if one of them is missing.
  formPanel_->show();
}

// Asks the assistant for the whole form and puts the answer into the model, which the panel
// already shows. The model is shared, so it stays valid here even after cancelFormFill() has
// dropped the controller's reference.
QCoro::Task<> AppController::askTavoForForm(WeakSelf self, std::shared_ptr<SessionTask> task,
                                            std::shared_ptr<FormFillModel> model,
                                            std::vector<Snippet> snippets) {
  AppController* controller = aliveController(self);
  if (controller == nullptr) {
    co_return;
  }
  // The gate first, as if there were a key: the keyring is read only for a request that
  // will be sent.
  if (const std::optional<TavoSkipReason> reason =
          controller->formTavoSkipReason(model->form(), true)) {
    model->setTavoStatus(TavoStatus::skipped(*reason));
    co_return;
  }
  auto reading =
      readAPIKey(task, controller->executor_, controller->scheduler_, controller->keychain_);
  // Two layers: an empty outer value means the wait brought no answer, and the session ends
  // quietly; an empty inner value means there is no key, which the gate below turns into a reason.
  const std::optional<std::optional<std::string>> read = co_await std::move(reading);
  // The wait is over, so its stop function is dropped before any of the returns below.
  task->stopWaiting = nullptr;
  controller = aliveController(self);
  if (controller == nullptr || task->cancelled || !read) {
    co_return;
  }
  const std::optional<std::string>& key = *read;
  AppSettings& settings = controller->settings_;
  // Asked a second time with the real key; this also picks up settings changed while the keyring
  // was being read.
  const std::optional<TavoSkipReason> reason =
      controller->formTavoSkipReason(model->form(), key.has_value());
  if (reason) {
    model->setTavoStatus(TavoStatus::skipped(*reason));
    co_return;
  }
  // Guards the dereference below, whatever the gate answered.
  if (!key) {
    co_return;
  }
  model->setTavoStatus(TavoStatus::loading());
  const TavoClient client(*key, *settings.model, kFieldTavoTimeout, TavoClient::endpoint(),
                          controller->tavoTransport_, controller->scheduler_);
  using Answer = std::optional<TavoClient::FormResult>;
  // Capturing by reference works because the client, the snippets and the task live in this
  // coroutine's frame, which stays in place while it is suspended.
  auto asking = CallbackAwaitable<Answer>([&](CallbackAwaitable<Answer>::Deliver deliver) {
    // Ends the wait with an empty answer, so the coroutine can finish without a reply from the
    // service.
    task->stopWaiting = [deliver] { deliver(std::nullopt); };
    task->call = client.suggestForm(
        model->form(), snippets, kFormTavoTimeout,
        [deliver](TavoClient::FormResult result) { deliver(std::move(result)); });
  });
  const Answer answer = co_await std::move(asking);
  task->stopWaiting = nullptr;
  // From here on only the task and the model are used, so the controller is not looked up again.
  if (!answer || task->cancelled) {
    co_return;
  }
  // The first alternative holds the suggestions, the other the error shown as the status.
  if (const auto* suggestions = std::get_if<0>(&*answer)) {
    model->applyTavo(*suggestions);
    model->setTavoStatus(TavoStatus::done());
  } else {
    model->setTavoStatus(TavoStatus::failed(std::get<TavoError>(*answer)));
  }
}

// Ends the session at whatever point it is, and does nothing harmful when there is none. It serves
// a new opening, the panel's cancel and submitFormFill() alike.
void AppController::cancelFormFill() {
  // formTask_ is emptied before cancel() runs, so whatever that sets off no longer finds this
  // session as the current one.
  if (const auto task = std::exchange(formTask_, nullptr)) {
    task->cancel();
  }
  if (formPanel_) {
    formPanel_->orderOut();
    formPanel_.reset();
  }
  formModel_.reset();
  formValues_.reset();
  // Otherwise a submit still waiting for values would carry over to the next form.
  submitWhenRead_ = false;
  formSnapshot_.reset();
}

// Turns the rows into fill items, closes the session and starts the fill. It can run twice for one
// request: first when the user submits, then again when the last missing value has arrived.
void AppController::submitFormFill() {
  if (!formSnapshot_ || !formModel_ || !formValues_) {
    return;
  }
  // Kept here because cancelFormFill() drops the member, while the rows are still read further
  // down.
  const std::shared_ptr<FormFillModel> model = formModel_;
  const std::optional<std::vector<FormFillPlan>> planned =
      model->plannedFills(clock_.now(), QTimeZone::systemTimeZoneId().toStdString(),
                          inserter_.originalClipboardText(), formValues_->resolver());
  // No result means "not yet", unlike an empty list of plans, which goes on to a fill without
  // items.
  if (!planned) {
    // A value is still on its way from the keyring; its arrival submits again.
    submitWhenRead_ = true;
    return;
  }
  const std::vector<FormFillPlan>& plans = *planned;
  // A copy, since cancelFormFill() clears the original and the elements and target application are
  // needed after it.
  const FormReader::Snapshot snapshot = *formSnapshot_;
  cancelFormFill();

  std::vector<FormFiller::Item> items;
  std::vector<std::string> skipped;
  for (const FormFillPlan& plan : plans) {
    // Each plan holds either a text or an error; an error becomes a skipped row in the closing
    // toast and does not stop the other fields.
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
  // Takes in the rows with an entry whether or not they were planned; runFill() sorts out which of
  // them count.
  for (const FormFillRow& row : model->rows()) {
    if (row.snippetID) {
      rowEntries.emplace_back(row.field.id, *row.snippetID);
    }
  }
  // A picker paste still waiting to give the user's clipboard back gives it back now:
  // the fill saves the clipboard to restore when it first pastes, and that must be the
  // user's, not the picker's text (which may be protected).
  inserter_.finishPending();
  // Set before the fill starts, so from its first step the picker and another form fill are
  // refused.
  filling_ = true;
  runFill(self_, std::move(items), snapshot.app, std::move(skipped), std::move(rowEntries));
}

QCoro::Task<> AppController::runFill(WeakSelf self, std::vector<FormFiller::Item> items,
                                     platform::RunningApplication target,
                                     std::vector<std::string> skipped,
                                     std::vector<std::pair<std::string, std::string>> rowEntries) {
  AppController* controller = aliveController(self);
  if (controller == nullptr) {
    co_return;
  }
  // Copied so that the closing toast can still be shown if the controller goes during the fill.
  const std::function<void(const std::string&)> showToast = controller->showToast_;
  // The count and the field ids are taken before the items are moved into the filler.
  const std::size_t itemCount = items.size();
  std::set<std::string> planned;
  for (const FormFiller::Item& item : items) {
    planned.insert(item.fieldId);
  }
  auto filling = controller->formFiller_.fill(std::move(items), std::move(target),
                                              ClipboardSwap(controller->pasteboard_));
  const std::vector<std::string> filled = co_await std::move(filling);
  controller = aliveController(self);
  if (controller != nullptr) {
    controller->filling_ = false;
    for (const auto& [fieldID, snippetID] : rowEntries) {
      // With rows a, b and c, of which a and b were planned and only a was filled, just a's entry
      // is recorded.
      if (planned.contains(fieldID) &&
          std::find(filled.begin(), filled.end(), fieldID) != filled.end()) {
        controller->usage_.record(snippetID);
      }
    }
  }
  // Calling an empty function would throw, so it is tested first.
  if (showToast) {
    showToast(fillSummary(filled.size(), itemCount, skipped));
  }
}

}  // namespace textorra::app
