#pragma once

// The hub of the application: owns the stores and models and carries the picker road
// from the shortcut to the pasted text — read the focused field, rank the entries, show
// the picker next to the field, ask the entry's questions, expand its placeholders and
// hand the text to the inserter. Also creates an entry from the picker, moves masked
// entries into the keyring and copies the last field context for an error report.
// Exactly one instance lives for the whole run. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/context/BrowserProbe.h"
#include "app/context/Permissions.h"
#include "app/context/URLHostReader.h"
#include "app/controller/ContextSource.h"
#include "app/controller/PickerPermissions.h"
#include "app/forms/FormFillPanel.h"
#include "app/forms/FormFiller.h"
#include "app/forms/FormReader.h"
#include "app/insert/Inserter.h"
#include "app/insert/OwnField.h"
#include "app/panel/PanelController.h"
#include "app/shell/AppWindows.h"
#include "app/shell/HotkeyService.h"
#include "app/shell/Updates.h"
#include "core/assistant/FormContext.h"
#include "core/assistant/TavoTransport.h"
#include "core/editor/EditorModel.h"
#include "core/matching/InsertionContext.h"
#include "core/observe/Property.h"
#include "core/picker/PanelModel.h"
#include "core/picker/UsageStore.h"
#include "core/placeholders/PlaceholderContext.h"
#include "core/seams/Clock.h"
#include "core/seams/DefaultsStore.h"
#include "core/seams/Executor.h"
#include "core/seams/FileWatcher.h"
#include "core/seams/KeychainBackend.h"
#include "core/seams/PasteboardLike.h"
#include "core/seams/RandomSource.h"
#include "core/seams/Scheduler.h"
#include "core/services/AppSettings.h"
#include "core/store/SnippetStore.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/input/HotkeyRegistrar.h"
#include "platform/input/KeyStrokePoster.h"
#include "platform/input/ShortcutCenter.h"
#include "platform/screens/Screens.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

class FormValues;

// What the controller is built over. Everything referenced must outlive the controller.
struct AppControllerServices {
  std::filesystem::path snippetFile;  // SnippetStore::defaultURL() in the application
  std::filesystem::path usageFile;    // UsageStore::defaultURL() in the application
  KeychainBackend& keychain;
  FileWatcher& fileWatcher;
  Scheduler& scheduler;
  const Clock& clock;
  RandomSource& random;
  DefaultsStore& defaults;
  PasteboardLike& pasteboard;
  platform::KeyStrokePoster& keys;
  platform::HotkeyRegistrar& hotkeys;
  platform::Workspace& workspace;
  const platform::Screens& screens;
  platform::Accessibility& accessibility;
  BrowserProbe& browsers;
  ContextSource& contextSource;
  AppWindows& windows;
  // Shows a short message to the user (the application's toast).
  std::function<void(const std::string&)> showToast;
  // Sends the assistant's requests; each request gets a client of its own.
  TavoTransport& tavoTransport;
  // Runs the blocking reads (keyring, page host, form walk) off the main thread.
  Executor& executor;
  // Our own field the picker fills when it has the keyboard as the shortcut comes (the
  // onboarding's try-it field); none where our windows offer no such field.
  OwnFields* ownFields = nullptr;
};

class AppController {
 public:
  // Builds the stores, models and services, registers both global shortcuts and starts
  // loading the snippet file off the main thread; it is watched once it is in.
  explicit AppController(const AppControllerServices& services);
  ~AppController();
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  SnippetStore& store() { return store_; }
  UsageStore& usage() { return usage_; }
  AppSettings& settings() { return settings_; }
  Permissions& permissions() { return permissions_; }
  PanelModel& panelModel() { return panelModel_; }
  // Made over the store on first use and kept for the run; the editor window and the
  // picker's create-entry action share it.
  EditorModel& editorModel();
  platform::ShortcutCenter& shortcuts() { return shortcuts_; }
  HotkeyService& hotkey() { return hotkey_; }
  Updates& updates() { return updates_; }
  Inserter& inserter() { return inserter_; }
  FormFiller& formFiller() { return formFiller_; }
  // Runs `done` once the snippet file's first load has been published (at once after);
  // never when the controller goes first. Whatever shows the entries waits for them,
  // rather than showing an empty list.
  void whenStoreLoaded(std::function<void()> done);
  // Made by the first opening and kept for the run; null before.
  PanelController* panel() { return panel_.get(); }
  // The application that was in front when the picker last opened: where text goes.
  const std::optional<platform::RunningApplication>& targetApp() const { return targetApp_; }

  // The picker's shortcut: while a form is being filled only a toast; else closes a shown
  // (or opening) picker, or opens it.
  void togglePanel();
  // Reads the field in front (off the main thread) and shows the picker next to it with
  // the entries ranked for it. Does nothing while an opening is under way.
  void openPanel();
  // Calls `done` once the opening under way has shown the picker or was dropped; at once
  // when none is under way. For callers that go on in the opened session.
  void whenOpened(std::function<void()> done);
  bool isPanelVisible() const { return panel_ && panel_->isVisible(); }
  // Ends the picker session and hides the window; an opening still reading the field is
  // dropped. A paste under way goes on.
  void closePanel();
  // Form filling, from its shortcut, the tray or a "fill" link: reads the form in front
  // and shows the form-fill panel over it; refusals are said in a toast.
  void openFormFill();
  // While a form is being filled the picker stays shut: its keys would land in the form.
  bool isFillingForm() const;
  // The user's choice in the picker: asks its questions first, if any, else inserts it.
  // Ignored unless the picker is open without questions.
  void choose(const Snippet& snippet);
  // Adds an entry (titled, unless `title` is empty) through the editor model and opens the
  // editor.
  void createEntry(const std::string& title);

  // Masked entries whose value is still written in the snippet file, in store order.
  std::vector<Snippet> sensitiveSnippetsInFile() const;
  // Moves their values into the keyring and reports the count, or why not, in a toast.
  void moveSensitiveToKeychain();

  // The context of the last picker opening, completed later with the page host by the
  // assistant. Notifies only when the value changes.
  const std::optional<InsertionContext>& lastContext() const { return lastContext_.get(); }
  void setLastContext(std::optional<InsertionContext> context) {
    lastContext_.set(std::move(context));
  }
  Signal<std::optional<InsertionContext>>& lastContextChanged() { return lastContext_.changed; }
  // Puts the last context on the clipboard as JSON (pretty, keys sorted, "/" unescaped);
  // nothing at all without one.
  void copyLastContext();

  // The form of the last form reading. Notifies only when the value changes.
  const std::optional<FormContext>& lastFormContext() const { return lastFormContext_.get(); }
  void setLastFormContext(std::optional<FormContext> context) {
    lastFormContext_.set(std::move(context));
  }
  Signal<std::optional<FormContext>>& lastFormContextChanged() { return lastFormContext_.changed; }
  // As copyLastContext(), for the last form.
  void copyLastFormContext();

 private:
  // A way to reach the controller from callbacks that may outlive it.
  using WeakSelf = std::weak_ptr<AppController*>;

  // Prepares the picker's entries on the event loop's next turn.
  void schedulePreparing();
  void buildPanel();
  void openingEnded();
  // Shows the picker for the context read, once the entries are in.
  void finishOpening(std::optional<InsertionContext> context, std::optional<Rect> anchor);
  void showPicker(const std::optional<InsertionContext>& context, std::optional<Rect> anchor);
  void storeDidLoad();
  void whenStoreSettled(std::function<void(bool loaded)> done);
  void submitAnswers();
  // The entry's template text; shows why not and gives nothing when its keyring value
  // cannot be read.
  std::optional<std::string> resolve(const Snippet& snippet);
  // The value of the first entry with `id`; a keyring value that cannot be read gives
  // nothing. For the questions of a template.
  std::optional<std::string> rawValue(std::string_view id);
  // As rawValue(), but a keyring value that cannot be read fails the expansion instead of
  // leaving the placeholder in the text.
  LookupResult valueForExpansion(std::string_view id);
  void insert(const Snippet& snippet, const std::string& templateText,
              std::map<std::string, std::string> answers);
  const Snippet* firstSnippet(std::string_view id) const;
  std::map<std::string, std::string> groupTitles() const;
  void copyJson(const nlohmann::json& value);

  // The assistant and form filling's part of the picker road (their own file).
  void startTavo(const std::optional<InsertionContext>& context, const Uuid& session);
  // The assistant's gate with the settings of now, for a field or a whole form.
  std::optional<TavoSkipReason> tavoSkipReason(const std::optional<InsertionContext>& context,
                                               bool hasAPIKey);
  std::optional<TavoSkipReason> formTavoSkipReason(const FormContext& form, bool hasAPIKey);
  void startFormHint(const Uuid& session);
  void cancelSessionTasks();
  // One task of the picker session; closing the picker cancels it.
  struct SessionTask;
  static QCoro::Task<> runTavo(WeakSelf self, std::shared_ptr<SessionTask> task,
                               std::optional<InsertionContext> context, Uuid session);
  static QCoro::Task<> runFormHint(WeakSelf self, std::shared_ptr<SessionTask> task,
                                   platform::RunningApplication target, Uuid session);
  // The form-fill road: the panel over the form read, and the fill of its ticked rows.
  static QCoro::Task<> runFormFill(WeakSelf self, std::shared_ptr<SessionTask> task,
                                   platform::RunningApplication target);
  static QCoro::Task<> askTavoForForm(WeakSelf self, std::shared_ptr<SessionTask> task,
                                      std::shared_ptr<FormFillModel> model,
                                      std::vector<Snippet> snippets);
  static QCoro::Task<> runFill(WeakSelf self, std::vector<FormFiller::Item> items,
                               platform::RunningApplication target,
                               std::vector<std::string> skipped,
                               std::vector<std::pair<std::string, std::string>> rowEntries);
  void showFormFill(FormReader::Snapshot snapshot, const std::shared_ptr<SessionTask>& task);
  void submitFormFill();
  // Ends a form fill whose panel is open: its task, its panel and its form. A running fill
  // goes on.
  void cancelFormFill();
  static QCoro::Task<std::optional<std::string>> lookUpHost(URLHostReader& reader,
                                                            std::string bundleID);

  const Clock& clock_;
  PasteboardLike& pasteboard_;
  platform::Workspace& workspace_;
  const platform::Screens& screens_;
  ContextSource& contextSource_;
  OwnFields* ownFields_;
  AppWindows& windows_;
  std::function<void(const std::string&)> showToast_;
  KeychainBackend& keychain_;
  Scheduler& scheduler_;
  TavoTransport& tavoTransport_;
  Executor& executor_;

  SnippetStore store_;
  bool storeLoaded_ = false;
  // Called with true once the entries are in, with false when the controller goes first.
  std::vector<std::function<void(bool)>> storeWaiters_;
  UsageStore usage_;
  AppSettings settings_;
  Permissions permissions_;
  PickerPermissions pickerPermissions_{permissions_};
  PanelModel panelModel_;
  std::unique_ptr<EditorModel> editorModel_;
  Property<std::optional<InsertionContext>> lastContext_;
  Property<std::optional<FormContext>> lastFormContext_;
  platform::ShortcutCenter shortcuts_;
  HotkeyService hotkey_;
  Updates updates_;
  Inserter inserter_;
  std::unique_ptr<PanelController> panel_;
  std::optional<platform::RunningApplication> targetApp_;
  // Counts openings: a field read that returns for any but the newest is dropped.
  std::uint64_t openingNumber_ = 0;
  // The newest opening is still reading the field.
  bool opening_ = false;
  std::vector<std::function<void()>> openingWaiters_;
  Connection preparingEntries_;
  ScheduledWork pendingPreparation_;
  URLHostReader hostReader_;
  platform::AccessibilityReads accessibilityReads_;
  FormReader formReader_;
  std::shared_ptr<SessionTask> tavoTask_;
  std::shared_ptr<SessionTask> formHintTask_;
  FormFiller formFiller_;
  std::shared_ptr<SessionTask> formTask_;
  std::shared_ptr<FormFillModel> formModel_;
  // The keyring values of the open form fill's entries, read once for it.
  std::shared_ptr<FormValues> formValues_;
  // The user asked to fill while values were still being read: the fill starts once they
  // are here.
  bool submitWhenRead_ = false;
  std::unique_ptr<FormFillPanel> formPanel_;
  std::optional<FormReader::Snapshot> formSnapshot_;
  bool filling_ = false;
  // Reset first on destruction, so late callbacks find the controller gone.
  std::shared_ptr<AppController*> self_ = std::make_shared<AppController*>(this);
};

}  // namespace textorra::app
