#pragma once

// The hub of the application: owns the stores and models of the run and wires the roads
// over them — the picker session (from the shortcut to the pasted text), the form-fill
// session, the assistant exchange both use, and the keychain moves. Its own are the
// picker's public operations, creating an entry from the picker and copying the last
// field or form context for an error report. Exactly one instance lives for the whole
// run. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/context/BrowserProbe.h"
#include "app/context/Permissions.h"
#include "app/context/URLHostReader.h"
#include "app/controller/AssistantExchange.h"
#include "app/controller/ContextSource.h"
#include "app/controller/FormFillSession.h"
#include "app/controller/KeychainMoves.h"
#include "app/controller/PickerSession.h"
#include "app/controller/StoreLoading.h"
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
#include "core/seams/Clock.h"
#include "core/seams/DefaultsStore.h"
#include "core/seams/Executor.h"
#include "core/seams/FileWatcher.h"
#include "core/seams/KeychainBackend.h"
#include "core/seams/PasteboardLike.h"
#include "core/seams/RandomSource.h"
#include "core/seams/Scheduler.h"
#include "core/services/AppSettings.h"
#include "core/store/KeyringAccess.h"
#include "core/store/SnippetStore.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/accessibility/AccessibilityReads.h"
#include "platform/input/HotkeyRegistrar.h"
#include "platform/input/KeyStrokePoster.h"
#include "platform/input/ShortcutCenter.h"
#include "platform/screens/Screens.h"
#include "platform/workspace/Workspace.h"

namespace textorra::app {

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
  // Asks the keyring, one question after another, off the main thread: a keyring that
  // hangs holds up only the questions behind it, never the other background reads.
  Executor& keyringRequests;
  // Our own field the picker fills when it has the keyboard as the shortcut comes (the
  // onboarding's try-it field), and whether one of our windows is in front; null where
  // there are none.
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
  // Where the keyring is asked, off the main thread and within a bounded wait.
  KeyringAccess& keyring() { return keyring_; }
  HotkeyService& hotkey() { return hotkey_; }
  Updates& updates() { return updates_; }
  Inserter& inserter() { return inserter_; }
  FormFiller& formFiller() { return formFill_.filler(); }
  // Runs `done` once the snippet file's first load has been published (at once after);
  // never when the controller goes first. Whatever shows the entries waits for them,
  // rather than showing an empty list.
  void whenStoreLoaded(std::function<void()> done);
  // Made by the first opening and kept for the run; null before.
  PanelController* panel() { return picker_.panel(); }
  // The application that was in front when the picker last opened: where text goes.
  const std::optional<platform::RunningApplication>& targetApp() const {
    return picker_.targetApp();
  }

  // The picker's shortcut: while a form is being filled only a toast; else closes a shown
  // (or opening) picker, or opens it.
  void togglePanel();
  // Reads the field in front (off the main thread) and shows the picker next to it with
  // the entries ranked for it. Does nothing while an opening is under way.
  void openPanel() { picker_.open(); }
  // Calls `done` once the opening under way has shown the picker or was dropped; at once
  // when none is under way. For callers that go on in the opened session.
  void whenOpened(std::function<void()> done) { picker_.whenOpened(std::move(done)); }
  bool isPanelVisible() const { return picker_.isVisible(); }
  // Ends the picker session and hides the window; an opening still reading the field is
  // dropped. A paste under way goes on.
  void closePanel() { picker_.close(); }
  // Form filling, from its shortcut, the tray or a "fill" link: reads the form in front
  // and shows the form-fill panel over it; refusals are said in a toast.
  void openFormFill() { formFill_.open(); }
  // While a form is being filled the picker stays shut: its keys would land in the form.
  bool isFillingForm() const { return formFill_.isFilling(); }
  // The user's choice in the picker: asks its questions first, if any, else inserts it.
  // Ignored unless the picker is open without questions.
  void choose(const Snippet& snippet) { picker_.choose(snippet); }
  // Adds an entry (titled, unless `title` is empty) through the editor model and opens the
  // editor.
  void createEntry(const std::string& title);

  // Masked entries whose value is still written in the snippet file, in store order.
  std::vector<Snippet> sensitiveSnippetsInFile() const {
    return keychainMoves_.sensitiveSnippetsInFile();
  }
  // Moves their values into the keyring and reports the count, or why not, in a toast.
  void moveSensitiveToKeychain() { keychainMoves_.moveSensitiveToKeychain(); }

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
  void copyJson(const nlohmann::json& value);

  PasteboardLike& pasteboard_;
  AppWindows& windows_;
  std::function<void(const std::string&)> showToast_;

  SnippetStore store_;
  UsageStore usage_;
  AppSettings settings_;
  Permissions permissions_;
  PanelModel panelModel_;
  std::unique_ptr<EditorModel> editorModel_;
  Property<std::optional<InsertionContext>> lastContext_;
  Property<std::optional<FormContext>> lastFormContext_;
  platform::ShortcutCenter shortcuts_;
  HotkeyService hotkey_;
  Updates updates_;
  Inserter inserter_;
  // Goes after the pieces below: a form fill waiting for the entries then finds its
  // session gone.
  StoreLoading storeLoading_;
  KeyringAccess keyring_;
  URLHostReader hostReader_;
  platform::AccessibilityReads accessibilityReads_;
  FormReader formReader_;
  AssistantExchange assistant_;
  KeychainMoves keychainMoves_;
  PickerSession picker_;
  FormFillSession formFill_;
  // Reset first on destruction, so late callbacks find the controller gone.
  std::shared_ptr<AppController*> self_ = std::make_shared<AppController*>(this);
};

}  // namespace textorra::app
