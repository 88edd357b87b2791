#include "app/controller/PickerSession.h"

#include <QTimeZone>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/insert/PasteKey.h"
#include "core/formfill/FormFillModel.h"
#include "core/placeholders/Concealment.h"
#include "core/placeholders/PlaceholderEngine.h"
#include "platform/system/Pause.h"

namespace textorra::app {
namespace {

// The notices name the target's paste key ("Strg+V"), and the tray where they name the
// menu bar.
constexpr std::string_view kClipboardNoticeStart = "In der Zwischenablage – mit ";
constexpr std::string_view kClipboardNoticeEnd = " einfügen";
constexpr std::string_view kLaterTrustAddition =
    ". Starte Textorra einmal neu (Symbol im Systembereich), dann fügt es direkt ein.";
// A terminal with no paste key: any key named would type a control character there.
constexpr std::string_view kNoPasteKeyNotice =
    "In der Zwischenablage – in dieses Terminal kann Textorra nicht einfügen";

// The assistant's answer for one field must come quickly: the picker is already open.
constexpr double kTavoTimeout = 2.0;
// The form hint waits this long before reading, so a quick choice never pays for it.
constexpr double kFormHintDelay = 0.08;

std::string currentTimeZone() {
  return QTimeZone::systemTimeZoneId().toStdString();
}

std::string clipboardNotice(const std::optional<PasteKey>& pasteKey, bool trustedOnlyLater) {
  if (!pasteKey) {
    // A restart would not help either.
    return std::string(kNoPasteKeyNotice);
  }
  std::string notice = std::string(kClipboardNoticeStart) + std::string(pasteKey->name) +
                       std::string(kClipboardNoticeEnd);
  if (trustedOnlyLater) {
    notice += kLaterTrustAddition;
  }
  return notice;
}

bool isExcluded(const AppSettings& settings, const std::string& bundleID) {
  const std::vector<std::string>& excluded = *settings.excludedBundleIDs;
  return std::find(excluded.begin(), excluded.end(), bundleID) != excluded.end();
}

}  // namespace

PickerSession::PickerSession(PickerRoad road) : road_(std::move(road)) {
  // The picker ranks prepared entries: preparing them whenever the store publishes them
  // keeps that work out of the first opening after a start or a reload. It runs on the
  // next turn of the event loop, so the start does not wait for it before the tray shows;
  // an opening before then prepares them itself.
  preparingEntries_ =
      road_.store.revisionChanged().connect([this](const std::int64_t&) { schedulePreparing(); });
}

PickerSession::~PickerSession() {
  self_.reset();
  pendingPreparation_.cancel();
  // Waiting tasks end now instead of waiting for answers no one will take.
  cancelSessionTasks();
}

void PickerSession::schedulePreparing() {
  pendingPreparation_.cancel();
  const WeakSelf<PickerSession> self = self_;
  pendingPreparation_ = road_.scheduler.schedule(0, [self] {
    ifAlive(self, [](PickerSession& s) {
      s.road_.panelModel.prepare(s.road_.store.snippets(), s.road_.store.revision());
    });
  });
}

void PickerSession::toggle() {
  if (opening_ || isVisible()) {
    close();
    return;
  }
  open();
}

void PickerSession::open() {
  if (opening_) {
    return;
  }
  if (std::optional<OwnField> own =
          road_.ownFields != nullptr ? road_.ownFields->focused() : std::nullopt) {
    // The text goes into our own window, which describes its field itself: our process is
    // never read over accessibility.
    road_.permissions.refreshAccessibility();
    targetApp_ = own->window;
    ++openingNumber_;
    finishOpening(std::move(own->context), own->anchor);
    return;
  }
  if (road_.ownFields != nullptr && road_.ownFields->windowInFront()) {
    // One of our windows is in front without a field to fill. The workspace names the
    // application the user was in before it, which is not where they are now: the picker
    // opens as without a field, and the text chosen waits on the clipboard.
    road_.permissions.refreshAccessibility();
    targetApp_.reset();
    ++openingNumber_;
    finishOpening(std::nullopt, std::nullopt);
    return;
  }
  targetApp_ = road_.workspace.frontmostApplication();
  const std::uint64_t opening = ++openingNumber_;

  if (targetApp_ && targetApp_->bundleIdentifier &&
      isExcluded(road_.settings, *targetApp_->bundleIdentifier)) {
    // Nothing of an excluded application is read: its name only, and the mouse's screen.
    InsertionContext minimal;
    minimal.appName = targetApp_->localizedName.value_or("");
    minimal.bundleID = *targetApp_->bundleIdentifier;
    road_.permissions.refreshAccessibility();
    finishOpening(std::move(minimal), std::nullopt);
    return;
  }

  opening_ = true;
  const WeakSelf<PickerSession> self = self_;
  road_.contextSource.read(targetApp_, [self, opening](ContextReading reading) {
    ifAlive(self, [&](PickerSession& session) {
      if (!session.opening_ || session.openingNumber_ != opening) {
        return;
      }
      session.finishOpening(std::move(reading.context), reading.lastAnchor);
    });
  });
  // The field is read on another thread meanwhile; its answer waits for both.
  road_.permissions.refreshAccessibility();
  ensurePanel();
}

void PickerSession::whenOpened(std::function<void()> done) {
  if (opening_) {
    openingWaiters_.push_back(std::move(done));
  } else {
    done();
  }
}

void PickerSession::openingEnded() {
  opening_ = false;
  for (const auto& done : std::exchange(openingWaiters_, {})) {
    done();
  }
}

void PickerSession::finishOpening(std::optional<InsertionContext> context,
                                  std::optional<Rect> anchor) {
  if (!road_.storeLoading.loaded()) {
    // Still an opening while the entries load: the shortcut again or a close drops it,
    // and the commands waiting for the picker wait on.
    opening_ = true;
    const std::uint64_t opening = openingNumber_;
    const WeakSelf<PickerSession> self = self_;
    road_.storeLoading.whenLoaded([self, opening, context = std::move(context), anchor] {
      ifAlive(self, [&](PickerSession& session) {
        if (session.opening_ && session.openingNumber_ == opening) {
          session.showPicker(context, anchor);
          session.openingEnded();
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

void PickerSession::showPicker(const std::optional<InsertionContext>& context,
                               std::optional<Rect> anchor) {
  ensurePanel();
  road_.lastContext.set(context);
  PanelModel& panelModel = road_.panelModel;
  panelModel.setThresholds(*road_.settings.thresholds);
  const Uuid session = panelModel.open(context, road_.store.snippets(), road_.store.revision(),
                                       road_.usage.entries(), groupTitles());
  panel_->show(anchor);
  startTavo(context, session);
  startFormHint(session);
}

std::map<std::string, std::string> PickerSession::groupTitles() const {
  std::map<std::string, std::string> titles;
  for (const SnippetGroup& group : road_.store.groups()) {
    titles.emplace(group.id, group.title);  // the first group of an id keeps its title
  }
  return titles;
}

void PickerSession::ensurePanel() {
  if (panel_) {
    return;
  }
  const WeakSelf<PickerSession> self = self_;
  auto cancel = [self] { ifAlive(self, [](PickerSession& s) { s.close(); }); };
  panel_ = std::make_unique<PanelController>(
      road_.panelModel, pickerPermissions_, road_.screens,
      [self](const Snippet& snippet) {
        ifAlive(self, [&](PickerSession& s) { s.choose(snippet); });
      },
      cancel, [self] { ifAlive(self, [](PickerSession& s) { s.submitAnswers(); }); },
      [self](const std::string& title) {
        ifAlive(self, [&](PickerSession& s) { s.road_.createEntry(title); });
      },
      [self] {
        ifAlive(self, [](PickerSession& s) {
          if (s.road_.panelModel.canFillForm()) {
            s.close();
            s.road_.fillForm();
          }
        });
      });
}

void PickerSession::close() {
  cancelSessionTasks();
  // A choice waiting for the keyring ends with the picker; nothing of it is pasted.
  keyringReads_.clear();
  keyringValues_.clear();
  afterKeyring_ = nullptr;
  road_.panelModel.close();
  if (panel_) {
    panel_->hide();
  }
  if (opening_) {
    openingEnded();
  }
}

void PickerSession::choose(const Snippet& chosen) {
  if (!road_.panelModel.isOpen() || !road_.panelModel.questions().empty()) {
    return;
  }
  // The reference may point into rows that the steps below replace.
  const Snippet snippet = chosen;
  const auto again = [self = WeakSelf<PickerSession>(self_), snippet] {
    ifAlive(self, [&](PickerSession& s) { s.choose(snippet); });
  };
  std::string templateText;
  try {
    templateText = resolve(snippet);
  } catch (const ValueNotReadYet&) {
    goOnAfterKeyring(again);
    return;
  } catch (const SnippetValueError& error) {
    tell(error);
    close();
    return;
  }
  const std::vector<std::string> questions = PlaceholderEngine::questions(
      templateText, [this](std::string_view id) { return rawValue(id); });
  if (waitsForKeyring()) {
    goOnAfterKeyring(again);
    return;
  }
  if (!questions.empty()) {
    road_.panelModel.ask(questions, snippet);
    return;
  }
  if (!insert(snippet, templateText, {})) {
    goOnAfterKeyring(again);
  }
}

void PickerSession::submitAnswers() {
  if (!road_.panelModel.questionSnippet()) {
    return;
  }
  const Snippet snippet = *road_.panelModel.questionSnippet();
  const auto again = [self = WeakSelf<PickerSession>(self_)] {
    ifAlive(self, [](PickerSession& s) { s.submitAnswers(); });
  };
  try {
    if (!insert(snippet, resolve(snippet), road_.panelModel.answers())) {
      goOnAfterKeyring(again);
    }
  } catch (const ValueNotReadYet&) {
    goOnAfterKeyring(again);
  } catch (const SnippetValueError& error) {
    tell(error);  // the questions stay open
    // Asked again when the user tries again.
    std::erase_if(keyringValues_,
                  [](const auto& entry) { return entry.second.kind != KeyringValue::Kind::found; });
  }
}

std::string PickerSession::resolve(const Snippet& snippet) {
  if (snippet.storage == SnippetStorage::file) {
    return snippet.value;
  }
  const auto known = keyringValues_.find(snippet.id);
  if (known == keyringValues_.end()) {
    keyringValues_[snippet.id] = {};
    const WeakSelf<PickerSession> self = self_;
    keyringReads_.emplace(
        snippet.id,
        road_.keyring.ask(
            // The store's secret store keeps nothing of its own between calls, so the
            // keyring's executor may use it.
            [&secrets = road_.store.secrets(), id = snippet.id](KeychainBackend&) {
              return secrets.lookup(id);
            },
            [self, id = snippet.id](std::optional<KeychainRead> read) {
              ifAlive(self, [&](PickerSession& s) { s.keyringValueArrived(id, std::move(read)); });
            }));
    throw ValueNotReadYet();
  }
  switch (known->second.kind) {
    case KeyringValue::Kind::found:
      return known->second.value;
    case KeyringValue::Kind::reading:
      throw ValueNotReadYet();
    case KeyringValue::Kind::missing:
      break;
    case KeyringValue::Kind::failed:
      throw SnippetValueError::unreadableSecret(snippet.id, snippet.title);
    case KeyringValue::Kind::notInTime:
      throw SnippetValueError::secretNotInTime(snippet.id, snippet.title);
  }
  throw SnippetValueError::missingSecret(snippet.id, snippet.title);
}

void PickerSession::tell(const SnippetValueError& error) {
  road_.showToast(error.userMessage());
}

void PickerSession::goOnAfterKeyring(std::function<void()> next) {
  afterKeyring_ = std::move(next);
}

void PickerSession::keyringValueArrived(const std::string& id, std::optional<KeychainRead> read) {
  // Taken out first: the handle belongs to the read that has just ended.
  const auto reading = keyringReads_.find(id);
  if (reading == keyringReads_.end()) {
    return;
  }
  PendingCompletion done = std::move(reading->second);
  keyringReads_.erase(reading);
  KeyringValue& value = keyringValues_[id];
  if (!read) {
    value = {KeyringValue::Kind::notInTime, {}};
  } else if (read->result == KeychainRead::Result::found) {
    value = {KeyringValue::Kind::found, std::move(read->value)};
  } else if (read->result == KeychainRead::Result::missing) {
    value = {KeyringValue::Kind::missing, {}};
  } else {
    value = {KeyringValue::Kind::failed, {}};
  }
  if (keyringReads_.empty()) {
    if (auto next = std::exchange(afterKeyring_, nullptr)) {
      next();
    }
  }
}

const Snippet* PickerSession::firstSnippet(std::string_view id) const {
  const std::vector<Snippet>& snippets = road_.store.snippets();
  const auto found = std::find_if(snippets.begin(), snippets.end(),
                                  [id](const Snippet& snippet) { return snippet.id == id; });
  return found == snippets.end() ? nullptr : &*found;
}

std::optional<std::string> PickerSession::rawValue(std::string_view id) {
  const Snippet* snippet = firstSnippet(id);
  if (snippet == nullptr) {
    return std::nullopt;
  }
  try {
    return resolve(*snippet);
  } catch (const ValueNotReadYet&) {
    return std::nullopt;  // the caller waits for it: waitsForKeyring()
  } catch (const SnippetValueError&) {
    return std::nullopt;
  }
}

LookupResult PickerSession::valueForExpansion(std::string_view id) {
  const Snippet* snippet = firstSnippet(id);
  if (snippet == nullptr) {
    return std::nullopt;
  }
  try {
    return resolve(*snippet);
  } catch (const ValueNotReadYet& waiting) {
    return LookupError(waiting);
  } catch (const SnippetValueError& error) {
    return LookupError(error);
  }
}

bool PickerSession::insert(const Snippet& snippet, const std::string& templateText,
                           std::map<std::string, std::string> answers) {
  // Taken before anything else: a paste still waiting to give the clipboard back must not
  // make the last inserted text count as the user's.
  const std::optional<ClipboardText> clipboard = road_.inserter.originalClipboardText();

  PlaceholderContext context;
  context.now = road_.clock.now();
  context.timeZone = currentTimeZone();
  if (clipboard) {
    context.clipboard = clipboard->text;
  }
  context.answers = std::move(answers);
  context.lookup = [this](std::string_view id) { return valueForExpansion(id); };
  const ExpansionResult result = PlaceholderEngine::expand(templateText, context);
  if (waitsForKeyring()) {
    return false;  // an entry it pulls in is still on its way from the keyring
  }
  if (!result.ok()) {
    close();
    road_.showToast(result.userMessage());
    return true;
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

  const bool granted = road_.permissions.accessibilityGranted();
  const bool grantedAtLaunch = road_.permissions.accessibilityGrantedAtLaunch();
  // The element that had the keyboard when the picker opened decides how it pastes: a
  // terminal takes another key, or none.
  const std::optional<InsertionContext>& opened = road_.lastContext.get();
  const std::optional<PasteKey> pasteKey =
      pasteKeyFor(targetApp_ ? road_.workspace.windowClass(*targetApp_) : std::nullopt,
                  opened ? opened->fieldRole : std::nullopt);
  road_.inserter.insert(expansion.text, concealed, targetApp_, granted && grantedAtLaunch,
                        expansion.charactersAfterCursor.value_or(0),
                        clipboardNotice(pasteKey, granted && !grantedAtLaunch), pasteKey);
  // Closed once the text is on the clipboard: the paste's first delay, which counts from
  // there, then runs while the window goes instead of after it.
  close();
  // Written (and synced) while the paste waits for the target, not before the clipboard
  // is written: the user waits on the latter.
  road_.usage.record(snippet.id);
  return true;
}

// The assistant's and the form hint's steps: two tasks per session, started right after
// the picker shows. Their results reach the panel model with the session that asked, so a
// late answer never lands in a newer session.

void PickerSession::startTavo(const std::optional<InsertionContext>& context, const Uuid& session) {
  // The gate first, as if there were a key: a refusal for any other reason needs no look
  // into the keyring, which is read only for a request that will be sent.
  if (const std::optional<TavoSkipReason> reason = road_.assistant.fieldSkipReason(context, true)) {
    road_.panelModel.skipTavo(*reason);
    return;
  }
  // An older task is left to run: the panel model drops its answer by the session.
  tavoTask_ = std::make_shared<SessionTask>();
  runTavo(self_, tavoTask_, context, session);
}

QCoro::Task<> PickerSession::runTavo(WeakSelf<PickerSession> self,
                                     std::shared_ptr<SessionTask> task,
                                     std::optional<InsertionContext> context, Uuid session) {
  PickerSession* picker = alive(self);
  if (picker == nullptr) {
    co_return;
  }
  AssistantExchange& assistant = picker->road_.assistant;
  PanelModel& panelModel = picker->road_.panelModel;
  auto keying = assistant.keyForRequest(
      task,
      [&assistant, &context](bool hasAPIKey) {
        return assistant.fieldSkipReason(context, hasAPIKey);
      },
      [&panelModel](TavoSkipReason reason) { panelModel.skipTavo(reason); });
  const std::optional<std::string> key = co_await std::move(keying);
  picker = alive(self);
  if (picker == nullptr || !context || !key) {
    co_return;
  }
  std::vector<Snippet> snippets;
  for (const RankedSnippet& row : panelModel.items()) {
    snippets.push_back(row.snippet());
  }
  const TavoClient client = assistant.client(*key, kTavoTimeout);

  auto hostLookup = picker->road_.hostReader.host(context->bundleID);
  context->urlHost = co_await std::move(hostLookup);
  if (task->cancelled) {
    co_return;
  }
  picker = alive(self);
  if (picker != nullptr) {
    picker->road_.lastContext.set(context);
  }

  using Answer = TavoClient::SuggestionResult;
  auto asking = AssistantExchange::request<Answer>(
      task, [&client, &context, &snippets](std::function<void(Answer)> deliver) {
        return client.suggest(*context, snippets, std::move(deliver));
      });
  const std::optional<Answer> answer = co_await std::move(asking);
  picker = alive(self);
  if (!answer || picker == nullptr) {
    co_return;
  }
  picker->road_.panelModel.applyTavo(*answer, session);
}

void PickerSession::startFormHint(const Uuid& session) {
  if (formHintTask_) {
    formHintTask_->cancel();
  }
  if (!road_.permissions.accessibilityGranted() ||
      !road_.permissions.accessibilityGrantedAtLaunch()) {
    return;
  }
  if (!targetApp_ || !targetApp_->bundleIdentifier) {
    return;
  }
  if (isExcluded(road_.settings, *targetApp_->bundleIdentifier)) {
    return;
  }
  formHintTask_ = std::make_shared<SessionTask>();
  runFormHint(self_, formHintTask_, *targetApp_, session);
}

QCoro::Task<> PickerSession::runFormHint(WeakSelf<PickerSession> self,
                                         std::shared_ptr<SessionTask> task,
                                         platform::RunningApplication target, Uuid session) {
  PickerSession* picker = alive(self);
  if (picker == nullptr) {
    co_return;
  }
  auto waiting = platform::pause(picker->road_.scheduler, kFormHintDelay, &task->interruption);
  co_await std::move(waiting);
  picker = alive(self);
  if (picker == nullptr || task->cancelled) {
    co_return;
  }
  auto reading = picker->road_.formReader.read(std::move(target), false, FormReader::formHintLimits,
                                               [task] { return task->cancelled; });
  const std::optional<FormReader::Snapshot> snapshot = co_await std::move(reading);
  picker = alive(self);
  if (!snapshot || task->cancelled || picker == nullptr) {
    co_return;
  }
  picker->road_.panelModel.setFormHint(snapshot->form.suggestsFormFill(), session);
}

void PickerSession::cancelSessionTasks() {
  for (std::shared_ptr<SessionTask>* task : {&tavoTask_, &formHintTask_}) {
    if (const auto stopping = std::exchange(*task, nullptr)) {
      stopping->cancel();
    }
  }
}

}  // namespace textorra::app
