/*
 * Builds the application's long-lived objects and connects them. The constructor passes stores,
 * settings and services by reference to the picker and form-fill sessions, then starts watching
 * and loading the snippet file and hooks up the shortcuts. storeLoading_ is the gate they share:
 * the background load finishes it, and whenStoreLoaded() waits on it. The load and shortcut
 * callbacks reach the controller through self_, which the destructor empties first. The other
 * methods work on the finished objects: toggling the picker, creating an entry and copying the
 * last contexts as JSON.
 */
#include "app/controller/AppController.h"

#include <utility>

#include <unistd.h>

#include "app/AppIdentity.h"
#include "core/json/JsonWrite.h"
#include "core/store/KeychainSecretStore.h"

namespace textorra::app {
namespace {

// The id is taken by value so that it lives in the coroutine's frame; host() gets a view of it and
// is done with that view when it returns. The reader is held by reference and must outlive the
// task.
QCoro::Task<std::optional<std::string>> lookUpHost(URLHostReader& reader, std::string bundleID) {
  // Named before it is awaited: g++ 12 destroys temporaries of a co_await twice.
  auto lookup = reader.host(bundleID);
  co_return co_await std::move(lookup);
}

}  // namespace

// Members are built in the order the header declares them, whatever the order here, and destroyed
// in reverse. That order matters: shortcuts_ must exist before hotkey_, and the readers before the
// sessions that use them. The sessions are declared after the stores and models they refer to, so
// they are destroyed before them.
AppController::AppController(const AppControllerServices& services)
    : pasteboard_(services.pasteboard),
      windows_(services.windows),
      showToast_(services.showToast),
      store_(services.snippetFile,
             std::make_unique<KeychainSecretStore>(services.keychain,
                                                   std::string(snippetKeychainService())),
             services.fileWatcher, services.scheduler),
      usage_(services.usageFile, services.clock),
      settings_(services.defaults),
      permissions_(services.accessibility, services.browsers),
      panelModel_(TavoThresholds::standard, services.random, services.clock),
      shortcuts_(services.defaults, services.hotkeys),
      hotkey_(shortcuts_),
      inserter_(ClipboardSwap(services.pasteboard), services.keys, services.workspace,
                services.scheduler),
      keyring_(services.keychain, services.keyringRequests, services.scheduler),
      hostReader_(services.accessibility, services.workspace, services.clock, services.executor,
                  services.scheduler),
      accessibilityReads_(services.accessibility, services.executor, services.scheduler),
      formReader_(
          accessibilityReads_, services.clock, ::getpid(),
          [this](std::string bundleID) { return lookUpHost(hostReader_, std::move(bundleID)); }),
      assistant_(settings_, services.keychain, services.tavoTransport, services.executor,
                 services.scheduler),
      keychainMoves_(store_, keyring_, services.showToast),
      picker_(PickerRoad{.store = store_,
                         .usage = usage_,
                         .settings = settings_,
                         .permissions = permissions_,
                         .panelModel = panelModel_,
                         .inserter = inserter_,
                         .lastContext = lastContext_,
                         .storeLoading = storeLoading_,
                         .assistant = assistant_,
                         .hostReader = hostReader_,
                         .formReader = formReader_,
                         .contextSource = services.contextSource,
                         .keyring = keyring_,
                         .ownFields = services.ownFields,
                         .workspace = services.workspace,
                         .screens = services.screens,
                         .scheduler = services.scheduler,
                         .clock = services.clock,
                         .showToast = services.showToast,
                         .createEntry = [this](const std::string& title) { createEntry(title); },
                         .fillForm = [this] { openFormFill(); }}),
      formFill_(FormFillRoad{.store = store_,
                             .usage = usage_,
                             .settings = settings_,
                             .permissions = permissions_,
                             .inserter = inserter_,
                             .lastFormContext = lastFormContext_,
                             .storeLoading = storeLoading_,
                             .assistant = assistant_,
                             .formReader = formReader_,
                             .accessibilityReads = accessibilityReads_,
                             .keyring = keyring_,
                             .scheduler = services.scheduler,
                             .clock = services.clock,
                             .pasteboard = services.pasteboard,
                             .workspace = services.workspace,
                             .ownFields = services.ownFields,
                             .screens = services.screens,
                             .keys = services.keys,
                             .showToast = services.showToast,
                             .closePicker = [this] {
                               if (isPanelVisible()) {
                                 closePanel();
                               }
                             }}) {
  // Held by the callbacks below, which check it at each call instead of relying on `this`.
  const WeakSelf<AppController> self = self_;
  // A large file takes a while to parse: the tray and the shortcuts do not wait for it.
  // Watched from now on, so that a change while it is read is not missed.
  store_.startWatching();
  store_.loadInBackground(services.executor, [self] {
    ifAlive(self, [](AppController& c) { c.storeLoading_.finished(); });
  });

  // Goes through togglePanel() and not straight to the picker, so the check for a running form
  // fill applies to the shortcut too.
  hotkey_.onPress = [self] { ifAlive(self, [](AppController& c) { c.togglePanel(); }); };
  hotkey_.onFillForm = [self] { ifAlive(self, [](AppController& c) { c.openFormFill(); }); };
  inserter_.setOnNotice(services.showToast);
}

AppController::~AppController() {
  // The body of a destructor runs before the members are destroyed, so a callback set off while
  // sessions or stores are torn down already finds no controller.
  self_.reset();
}

void AppController::whenStoreLoaded(std::function<void()> done) {
  storeLoading_.whenLoaded(std::move(done));
}

EditorModel& AppController::editorModel() {
  // Made once and not replaced afterwards, so a reference handed out stays valid as long as the
  // controller.
  if (!editorModel_) {
    editorModel_ = std::make_unique<EditorModel>(store_, &keyring_);
  }
  return *editorModel_;
}

void AppController::togglePanel() {
  // Checked before the picker is touched: during a fill the shortcut neither opens nor closes it.
  if (isFillingForm()) {
    showToast_("Formular wird gerade ausgefüllt …");
    return;
  }
  picker_.toggle();
}

void AppController::createEntry(const std::string& title) {
  closePanel();
  EditorModel& editor = editorModel();
  // The id is how the new entry is found again for the title. With an empty title the entry stays
  // as addSnippet() made it.
  const std::string id = editor.addSnippet();
  if (!title.empty()) {
    editor.update(id, [&title](Snippet& snippet) { snippet.title = title; });
  }
  // Shown last, so the entry and its title are already in the model when the window is asked for.
  windows_.showEditor();
}

void AppController::copyLastContext() {
  if (lastContext()) {
    copyJson(lastContext()->toJson());
  }
}

void AppController::copyLastFormContext() {
  if (lastFormContext()) {
    copyJson(lastFormContext()->toJson());
  }
}

void AppController::copyJson(const nlohmann::json& value) {
  const json::EncodeResult encoded = json::encode(value, json::Layout::pretty);
  // The text is read only after a successful encoding; a failed one leaves the clipboard as it
  // was.
  if (!encoded.ok()) {
    return;
  }
  pasteboard_.write(*encoded.text, false);
}

}  // namespace textorra::app
