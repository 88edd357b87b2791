#include "app/controller/AppController.h"

#include <QTimeZone>
#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include <unistd.h>

#include "app/AppIdentity.h"
#include "core/json/JsonWrite.h"
#include "core/placeholders/Concealment.h"
#include "core/placeholders/PlaceholderEngine.h"
#include "core/store/KeychainSecretStore.h"

namespace textorra::app {
namespace {

// "Strg+V" where the notices name the paste key, and the tray where they name the menu bar.
constexpr std::string_view kClipboardNotice = "In der Zwischenablage – mit Strg+V einfügen";
constexpr std::string_view kClipboardNoticeAfterLaterTrust =
    "In der Zwischenablage – mit Strg+V einfügen. Starte Textorra einmal neu (Symbol im "
    "Systembereich), dann fügt es direkt ein.";

// Runs `action` on the controller behind `self`, if it still exists.
template <typename Action>
void ifAlive(const std::weak_ptr<AppController*>& self, Action&& action) {
  if (const auto alive = self.lock()) {
    std::forward<Action>(action)(**alive);
  }
}

std::string currentTimeZone() {
  return QTimeZone::systemTimeZoneId().toStdString();
}

}  // namespace

AppController::AppController(const AppControllerServices& services)
    : clock_(services.clock),
      pasteboard_(services.pasteboard),
      workspace_(services.workspace),
      screens_(services.screens),
      contextSource_(services.contextSource),
      ownFields_(services.ownFields),
      windows_(services.windows),
      showToast_(services.showToast),
      keychain_(services.keychain),
      scheduler_(services.scheduler),
      tavoTransport_(services.tavoTransport),
      executor_(services.executor),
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
      hostReader_(services.accessibility, services.workspace, services.clock, services.executor,
                  services.scheduler),
      accessibilityReads_(services.accessibility, services.executor, services.scheduler),
      formReader_(
          accessibilityReads_, services.clock, ::getpid(),
          [this](std::string bundleID) { return lookUpHost(hostReader_, std::move(bundleID)); }),
      formFiller_(accessibilityReads_, services.workspace, services.keys, services.scheduler) {
  // The picker ranks prepared entries: preparing them whenever the store publishes them
  // keeps that work out of the first opening after a start or a reload. It runs on the
  // next turn of the event loop, so the start does not wait for it before the tray shows;
  // an opening before then prepares them itself.
  preparingEntries_ =
      store_.revisionChanged().connect([this](const std::int64_t&) { schedulePreparing(); });
  const WeakSelf self = self_;
  // A large file takes a while to parse: the tray and the shortcuts do not wait for it.
  // Watched from now on, so that a change while it is read is not missed.
  store_.startWatching();
  store_.loadInBackground(executor_,
                          [self] { ifAlive(self, [](AppController& c) { c.storeDidLoad(); }); });

  hotkey_.onPress = [self] { ifAlive(self, [](AppController& c) { c.togglePanel(); }); };
  hotkey_.onFillForm = [self] { ifAlive(self, [](AppController& c) { c.openFormFill(); }); };
  inserter_.setOnNotice(showToast_);
}

AppController::~AppController() {
  self_.reset();
  pendingPreparation_.cancel();
  // A form fill waiting for the entries goes on to its end instead of staying suspended.
  for (const auto& done : std::exchange(storeWaiters_, {})) {
    done(false);
  }
  // Waiting tasks end now instead of waiting for answers no one will take.
  cancelSessionTasks();
  cancelFormFill();
}

void AppController::schedulePreparing() {
  pendingPreparation_.cancel();
  const WeakSelf self = self_;
  pendingPreparation_ = scheduler_.schedule(0, [self] {
    ifAlive(self, [](AppController& c) {
      c.panelModel_.prepare(c.store_.snippets(), c.store_.revision());
    });
  });
}

void AppController::storeDidLoad() {
  storeLoaded_ = true;
  for (const auto& done : std::exchange(storeWaiters_, {})) {
    done(true);
  }
}

void AppController::whenStoreSettled(std::function<void(bool loaded)> done) {
  if (storeLoaded_) {
    done(true);
  } else {
    storeWaiters_.push_back(std::move(done));
  }
}

void AppController::whenStoreLoaded(std::function<void()> done) {
  whenStoreSettled([done = std::move(done)](bool loaded) {
    if (loaded) {
      done();
    }
  });
}

EditorModel& AppController::editorModel() {
  if (!editorModel_) {
    editorModel_ = std::make_unique<EditorModel>(store_);
  }
  return *editorModel_;
}

void AppController::togglePanel() {
  if (isFillingForm()) {
    showToast_("Formular wird gerade ausgefüllt …");
    return;
  }
  if (opening_ || isPanelVisible()) {
    closePanel();
    return;
  }
  openPanel();
}

void AppController::openPanel() {
  if (opening_) {
    return;
  }
  permissions_.refreshAccessibility();
  if (!panel_) {
    buildPanel();
  }
  if (std::optional<OwnField> own = ownFields_ != nullptr ? ownFields_->focused() : std::nullopt) {
    // The text goes into our own window, which describes its field itself: our process is
    // never read over accessibility.
    targetApp_ = own->window;
    ++openingNumber_;
    finishOpening(std::move(own->context), own->anchor);
    return;
  }
  targetApp_ = workspace_.frontmostApplication();
  const std::uint64_t opening = ++openingNumber_;

  if (targetApp_ && targetApp_->bundleIdentifier) {
    const std::vector<std::string>& excluded = *settings_.excludedBundleIDs;
    if (std::find(excluded.begin(), excluded.end(), *targetApp_->bundleIdentifier) !=
        excluded.end()) {
      // Nothing of an excluded application is read: its name only, and the mouse's screen.
      InsertionContext minimal;
      minimal.appName = targetApp_->localizedName.value_or("");
      minimal.bundleID = *targetApp_->bundleIdentifier;
      finishOpening(std::move(minimal), std::nullopt);
      return;
    }
  }

  opening_ = true;
  const WeakSelf self = self_;
  contextSource_.read(targetApp_, [self, opening](ContextReading reading) {
    ifAlive(self, [&](AppController& controller) {
      if (!controller.opening_ || controller.openingNumber_ != opening) {
        return;
      }
      controller.finishOpening(std::move(reading.context), reading.lastAnchor);
    });
  });
}

void AppController::whenOpened(std::function<void()> done) {
  if (opening_) {
    openingWaiters_.push_back(std::move(done));
  } else {
    done();
  }
}

void AppController::openingEnded() {
  opening_ = false;
  for (const auto& done : std::exchange(openingWaiters_, {})) {
    done();
  }
}

void AppController::finishOpening(std::optional<InsertionContext> context,
                                  std::optional<Rect> anchor) {
  if (!storeLoaded_) {
    // Still an opening while the entries load: the shortcut again or a close drops it,
    // and the commands waiting for the picker wait on.
    opening_ = true;
    const std::uint64_t opening = openingNumber_;
    const WeakSelf self = self_;
    whenStoreLoaded([self, opening, context = std::move(context), anchor] {
      ifAlive(self, [&](AppController& controller) {
        if (controller.opening_ && controller.openingNumber_ == opening) {
          controller.showPicker(context, anchor);
          controller.openingEnded();
        }
      });
    });
    return;
  }
  showPicker(context, anchor);
  if (opening_) {
    openingEnded();
  }
}

void AppController::showPicker(const std::optional<InsertionContext>& context,
                               std::optional<Rect> anchor) {
  setLastContext(context);
  panelModel_.setThresholds(*settings_.thresholds);
  const Uuid session = panelModel_.open(context, store_.snippets(), store_.revision(),
                                        usage_.entries(), groupTitles());
  panel_->show(anchor);
  startTavo(context, session);
  startFormHint(session);
}

std::map<std::string, std::string> AppController::groupTitles() const {
  std::map<std::string, std::string> titles;
  for (const SnippetGroup& group : store_.groups()) {
    titles.emplace(group.id, group.title);  // the first group of an id keeps its title
  }
  return titles;
}

void AppController::buildPanel() {
  const WeakSelf self = self_;
  auto cancel = [self] { ifAlive(self, [](AppController& c) { c.closePanel(); }); };
  panel_ = std::make_unique<PanelController>(
      panelModel_, pickerPermissions_, screens_,
      [self](const Snippet& snippet) {
        ifAlive(self, [&](AppController& c) { c.choose(snippet); });
      },
      cancel, [self] { ifAlive(self, [](AppController& c) { c.submitAnswers(); }); },
      [self](const std::string& title) {
        ifAlive(self, [&](AppController& c) { c.createEntry(title); });
      },
      [self] {
        ifAlive(self, [](AppController& c) {
          if (c.panelModel_.canFillForm()) {
            c.closePanel();
            c.openFormFill();
          }
        });
      });
}

void AppController::closePanel() {
  cancelSessionTasks();
  panelModel_.close();
  if (panel_) {
    panel_->hide();
  }
  if (opening_) {
    openingEnded();
  }
}

void AppController::choose(const Snippet& chosen) {
  if (!panelModel_.isOpen() || !panelModel_.questions().empty()) {
    return;
  }
  // The reference may point into rows that the steps below replace.
  const Snippet snippet = chosen;
  const std::optional<std::string> templateText = resolve(snippet);
  if (!templateText) {
    closePanel();
    return;
  }
  const std::vector<std::string> questions = PlaceholderEngine::questions(
      *templateText, [this](std::string_view id) { return rawValue(id); });
  if (!questions.empty()) {
    panelModel_.ask(questions, snippet);
    return;
  }
  insert(snippet, *templateText, {});
}

void AppController::submitAnswers() {
  if (!panelModel_.questionSnippet()) {
    return;
  }
  const Snippet snippet = *panelModel_.questionSnippet();
  // On failure the toast has told why; the questions stay open.
  if (const std::optional<std::string> templateText = resolve(snippet)) {
    insert(snippet, *templateText, panelModel_.answers());
  }
}

std::optional<std::string> AppController::resolve(const Snippet& snippet) {
  try {
    return store_.resolvedValue(snippet);
  } catch (const SnippetValueError& error) {
    showToast_(error.userMessage());
  } catch (const std::exception& error) {
    showToast_(error.what());
  }
  return std::nullopt;
}

const Snippet* AppController::firstSnippet(std::string_view id) const {
  const std::vector<Snippet>& snippets = store_.snippets();
  const auto found = std::find_if(snippets.begin(), snippets.end(),
                                  [id](const Snippet& snippet) { return snippet.id == id; });
  return found == snippets.end() ? nullptr : &*found;
}

std::optional<std::string> AppController::rawValue(std::string_view id) {
  const Snippet* snippet = firstSnippet(id);
  if (snippet == nullptr) {
    return std::nullopt;
  }
  if (snippet->storage == SnippetStorage::keychain) {
    return store_.secrets().read(snippet->id);
  }
  return snippet->value;
}

LookupResult AppController::valueForExpansion(std::string_view id) {
  const Snippet* snippet = firstSnippet(id);
  if (snippet == nullptr) {
    return std::nullopt;
  }
  try {
    return store_.resolvedValue(*snippet);
  } catch (const SnippetValueError& error) {
    return LookupError(error);
  }
}

void AppController::insert(const Snippet& snippet, const std::string& templateText,
                           std::map<std::string, std::string> answers) {
  // Taken before anything else: a paste still waiting to give the clipboard back must not
  // make the last inserted text count as the user's.
  const std::optional<ClipboardText> clipboard = inserter_.originalClipboardText();
  closePanel();

  PlaceholderContext context;
  context.now = clock_.now();
  context.timeZone = currentTimeZone();
  if (clipboard) {
    context.clipboard = clipboard->text;
  }
  context.answers = std::move(answers);
  context.lookup = [this](std::string_view id) { return valueForExpansion(id); };
  const ExpansionResult result = PlaceholderEngine::expand(templateText, context);
  if (!result.ok()) {
    showToast_(result.userMessage());
    return;
  }
  const Expansion& expansion = *result.expansion();

  std::vector<Snippet> pulledIn;
  for (const std::string& id : expansion.usedSnippetIDs) {
    if (const Snippet* used = firstSnippet(id)) {
      pulledIn.push_back(*used);
    }
  }
  const bool concealed =
      concealsText(snippet, templateText, pulledIn, clipboard && clipboard->concealed);

  const bool granted = permissions_.accessibilityGranted();
  const bool grantedAtLaunch = permissions_.accessibilityGrantedAtLaunch();
  const std::string_view notice =
      granted && !grantedAtLaunch ? kClipboardNoticeAfterLaterTrust : kClipboardNotice;
  inserter_.insert(expansion.text, concealed, targetApp_, granted && grantedAtLaunch,
                   expansion.charactersAfterCursor.value_or(0), notice);
  // Written (and synced) while the paste waits for the target, not before the clipboard
  // is written: the user waits on the latter.
  usage_.record(snippet.id);
}

void AppController::createEntry(const std::string& title) {
  closePanel();
  EditorModel& editor = editorModel();
  const std::string id = editor.addSnippet();
  if (!title.empty()) {
    editor.update(id, [&title](Snippet& snippet) { snippet.title = title; });
  }
  windows_.showEditor();
}

std::vector<Snippet> AppController::sensitiveSnippetsInFile() const {
  std::vector<Snippet> result;
  for (const Snippet& snippet : store_.snippets()) {
    if (snippet.sensitive && snippet.storage == SnippetStorage::file) {
      result.push_back(snippet);
    }
  }
  return result;
}

void AppController::moveSensitiveToKeychain() {
  std::set<std::string, std::less<>> ids;
  for (const Snippet& snippet : sensitiveSnippetsInFile()) {
    ids.insert(snippet.id);
  }
  try {
    const int count = store_.moveToKeychain(ids);
    showToast_(count == 1 ? std::string("1 Eintrag liegt jetzt im Schlüsselbund")
                          : std::to_string(count) + " Einträge liegen jetzt im Schlüsselbund");
  } catch (const SnippetSaveError& error) {
    showToast_(error.userMessage());
  } catch (const std::exception& error) {
    showToast_(std::string("Verschieben fehlgeschlagen: ") + error.what());
  }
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
  if (!encoded.ok()) {
    return;
  }
  pasteboard_.write(*encoded.text, false);
}

}  // namespace textorra::app
