#include "app/main/ApplicationRoot.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include <unistd.h>

#include "app/context/BrowserProbe.h"
#include "app/context/ContextReader.h"
#include "app/context/Permissions.h"
#include "app/controller/AppController.h"
#include "app/controller/ContextSource.h"
#include "app/editor/DesktopFiles.h"
#include "app/editor/EditorWindow.h"
#include "app/editor/HeldBackQuestion.h"
#include "app/editor/ImportController.h"
#include "app/editor/ImportFileDialog.h"
#include "app/editor/UnsavedEditsNotice.h"
#include "app/insert/FocusedOwnField.h"
#include "app/main/ControllerUrlTarget.h"
#include "app/main/CountedExecutor.h"
#include "app/main/OnboardingViewsOfSettings.h"
#include "app/main/SettingsResetNotice.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/settings/AdvancedTab.h"
#include "app/settings/InstalledApplications.h"
#include "app/settings/LoginItem.h"
#include "app/settings/PrivacyTab.h"
#include "app/settings/SettingsPermissions.h"
#include "app/settings/SettingsWindowRegistration.h"
#include "app/shell/ActivationPolicy.h"
#include "app/shell/AppWindows.h"
#include "app/shell/Brand.h"
#include "app/shell/QuitPath.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StartupOnboarding.h"
#include "app/shell/Toast.h"
#include "app/shell/TrayMenu.h"
#include "app/shell/UrlCommandDispatcher.h"
#include "core/editor/EditorModel.h"
#include "core/files/Files.h"
#include "core/picker/UsageStore.h"
#include "core/seams/Clock.h"
#include "core/store/ApiKeyPresence.h"
#include "core/store/KeychainStore.h"
#include "core/store/SnippetStore.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/linux/X11HotkeyRegistrar.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/network/QtTavoTransport.h"
#include "platform/screens/linux/QtScreens.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/GnomeSystemShortcuts.h"
#include "platform/system/linux/InotifyFileWatcher.h"
#include "platform/system/linux/JsonDefaultsStore.h"
#include "platform/system/linux/Programs.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "platform/system/linux/SystemRandomSource.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "platform/system/linux/XdgDesktopSettings.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"

namespace textorra::app {
namespace {

// Reads of other applications' fields, the import's parsing: never more than this at once.
constexpr int kBackgroundThreads = 4;

// Shown when "Neu starten" could not start the new process: this one keeps running.
constexpr const char* kRelaunchFailed =
    "Neustart fehlgeschlagen: Beende Textorra und starte es selbst neu.";

// The permissions as the settings see them: asking also opens the desktop's accessibility
// settings, as the tray's item does.
class DesktopSettingsPermissions final : public SettingsPermissions {
 public:
  DesktopSettingsPermissions(Permissions& permissions, platform::DesktopSettings& desktop)
      : permissions_(permissions), desktop_(desktop) {}

  bool accessibilityGranted() const override { return permissions_.accessibilityGranted(); }
  Signal<bool>& accessibilityGrantedChanged() override {
    return permissions_.accessibilityGrantedChanged();
  }
  void requestAccessibility() override {
    permissions_.requestAccessibility();
    desktop_.openAccessibilitySettings();
  }
  void refreshAccessibility() override { permissions_.refreshAccessibility(); }

 private:
  Permissions& permissions_;
  platform::DesktopSettings& desktop_;
};

}  // namespace

// What the application cannot run without. Found before any part starts a thread, so that
// a missing piece ends the start with a message rather than in the middle of building.
struct ApplicationRoot::Essentials {
  std::filesystem::path snippetFile;
  std::filesystem::path usageFile;
  std::filesystem::path defaultsFile;
  std::unique_ptr<platform::XTestKeyStrokePoster> keys;
  std::unique_ptr<platform::X11HotkeyRegistrar> hotkeys;
};

struct ApplicationRoot::Components {
  explicit Components(Essentials found) : essentials(std::move(found)) {}

  Essentials essentials;
  // The backends, first: everything below holds references to them.
  platform::AtspiAccessibility accessibility;
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  platform::QtScreens screens;
  platform::ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  platform::JsonDefaultsStore defaults{essentials.defaultsFile};
  platform::InotifyFileWatcher fileWatcher;
  platform::QtScheduler scheduler;
  platform::SecretServiceKeychain keychain;
  // One question to the keyring at a time, on a thread apart from the pool's: a keyring
  // that hangs keeps no field read or form walk waiting.
  platform::ThreadPoolExecutor keyringRequests{1};
  platform::SystemRandomSource random;
  platform::ThreadPoolExecutor pool{kBackgroundThreads};
  CountedExecutor executor{pool};
  SystemClock clock;
  DesktopBrowserProbe browsers{workspace, desktopEntries};
  ContextReader contextReader{accessibility, clock, getpid()};
  ReaderContextSource contextSource{contextReader, executor, scheduler};
  FocusedOwnField ownFields{workspace};
  platform::QtTavoTransport tavoTransport;
  platform::XdgDesktopSettings desktopSettings{
      files::processEnvironment("XDG_CURRENT_DESKTOP").value_or(""),
      [](std::string_view name) {
        return platform::findProgram(name, files::processEnvironment("PATH").value_or(""));
      },
      [](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        return platform::startDetached(program, arguments);
      }};
  editor::FreedesktopFiles desktopFiles;

  DesktopActivationPolicy activationPolicy;
  // Owned apart so that its windows go before the controller whose models they show.
  std::unique_ptr<AppWindows> windowsOwner =
      std::make_unique<AppWindows>(activationPolicy, scheduler);
  AppWindows& windows = *windowsOwner;
  Toast toast{scheduler, screens};

  // The controller before any window: the windows show its models.
  AppController controller{AppControllerServices{
      .snippetFile = essentials.snippetFile,
      .usageFile = essentials.usageFile,
      .keychain = keychain,
      .fileWatcher = fileWatcher,
      .scheduler = scheduler,
      .clock = clock,
      .random = random,
      .defaults = defaults,
      .pasteboard = pasteboard,
      .keys = *essentials.keys,
      .hotkeys = *essentials.hotkeys,
      .workspace = workspace,
      .screens = screens,
      .accessibility = accessibility,
      .browsers = browsers,
      .contextSource = contextSource,
      .windows = windows,
      .showToast = [this](const std::string& message) { toast.show(message); },
      .tavoTransport = tavoTransport,
      .executor = executor,
      .keyringRequests = keyringRequests,
      .ownFields = &ownFields,
  }};

  ControllerUrlTarget urlTarget{controller, scheduler,
                                [this](const std::string& message) { toast.show(message); }};
  UrlCommandDispatcher urlCommands{urlTarget};
  QuitPath quitPath{[this] {
    if (editorModel().finishEditingBeforeQuit() == EditorModel::QuitOutcome::lost) {
      // Nothing could be written, not even next to snippets.json (a full disk, say): the
      // session's log at least tells.
      std::fprintf(stderr,
                   "textorra: Ungespeicherte Änderungen des Editors ließen sich nirgends "
                   "sichern und sind verloren.\n");
    }
    controller.formFiller().finishPending();
    controller.inserter().finishPending();
    // An opening still waiting for a field read ends with the picker, so the URL commands
    // waiting for it end too instead of staying suspended past the quit.
    controller.closePanel();
  }};
  DesktopSettingsPermissions settingsPermissions{controller.permissions(), desktopSettings};
  LoginItem loginItem{LoginItem::entryPath(),
                      QCoreApplication::applicationFilePath().toStdString()};
  DesktopApplications installedApplications{desktopEntries};
  // Whether the assistant's key is stored, as the tray shows it: asked off the main thread.
  ApiKeyPresence apiKeyPresence{controller.keyring()};
  std::unique_ptr<TrayMenu> tray;
  std::vector<Connection> trayRefreshes;
  std::unique_ptr<QMessageBox> settingsResetNotice;
  // Where a quit keeps edits that the folder of snippets.json does not take.
  EditorModel::UnsavedFolders unsavedFolders;
  bool editorModelKnowsUnsavedFolders = false;

  ~Components() {
    trayRefreshes.clear();
    tray.reset();
    windowsOwner.reset();
  }

  // The editor's model, made with its working copy (every entry once more) when first
  // needed: the editor opens, the program quits, or an earlier run left edits to tell of.
  // Whoever makes it first, it learns where a quit keeps edits before it can quit.
  EditorModel& editorModel() {
    EditorModel& model = controller.editorModel();
    if (!editorModelKnowsUnsavedFolders) {
      editorModelKnowsUnsavedFolders = true;
      model.setUnsavedFolders(unsavedFolders);
    }
    return model;
  }

  // The editor shows the file's entries: opened while they still load, it waits for them.
  void showEditor() {
    controller.whenStoreLoaded([this] { windows.showEditor(); });
  }
  TrayMenuInputs trayInputs();
  TrayMenuActions trayActions();
  void registerWindows();
  // Starts this program again once this process has ended, and ends it; when the new
  // process cannot be started, says so and keeps running.
  void relaunch();
};

void ApplicationRoot::Components::relaunch() {
  if (!Permissions::relaunch(QCoreApplication::applicationFilePath().toStdString(), getpid(),
                             [] { QCoreApplication::quit(); })) {
    toast.show(kRelaunchFailed);
  }
}

TrayMenuInputs ApplicationRoot::Components::trayInputs() {
  Permissions& permissions = controller.permissions();
  TrayMenuInputs inputs;
  inputs.openPanelShortcut = controller.hotkey().description(platform::ShortcutName::openPanel);
  inputs.fillFormShortcut = controller.hotkey().description(platform::ShortcutName::fillForm);
  inputs.accessibilityGranted = permissions.accessibilityGranted();
  inputs.accessibilityGrantedAtLaunch = permissions.accessibilityGrantedAtLaunch();
  inputs.hasTavoConsent = controller.settings().hasTavoConsent();
  // Only asked while consent is missing; the menu shows what was last heard and is built
  // again when the answer differs.
  inputs.apiKeyStored = !inputs.hasTavoConsent && apiKeyPresence.stored();
  if (!inputs.hasTavoConsent) {
    apiKeyPresence.refresh();
  }
  inputs.browserNeedsPermission = permissions.browserNeedsPermission();
  inputs.snippetFileHasError = controller.store().lastError().has_value();
  inputs.snippetFileWarnings = controller.store().warnings().size();
  inputs.updatesAvailable = controller.updates().isAvailable();
  return inputs;
}

TrayMenuActions ApplicationRoot::Components::trayActions() {
  TrayMenuActions actions;
  actions.togglePanel = [this] { controller.togglePanel(); };
  actions.openFormFill = [this] { urlTarget.openFormFill(); };
  actions.showEditor = [this] { showEditor(); };
  actions.requestAccessibility = [this] {
    controller.permissions().requestAccessibility();
    desktopSettings.openAccessibilitySettings();
  };
  actions.relaunch = [this] { relaunch(); };
  actions.showSettings = [this] { windows.showSettings(); };
  actions.showOnboarding = [this] { windows.showOnboarding(); };
  // Not while an entry waits for its title: the user is asked first.
  actions.quit = [this] {
    editor::quitAfterAsking(editorModel(), windows, [] { QCoreApplication::quit(); });
  };
  return actions;
}

void ApplicationRoot::Components::registerWindows() {
  windows.add("editor", [this]() -> std::unique_ptr<QWidget> {
    auto window = std::make_unique<editor::EditorWindow>(editorModel(), controller.store(),
                                                         scheduler, desktopFiles);
    // Parented to the window, which it serves for its whole life.
    new editor::ImportController(*window, editorModel(),
                                 std::make_unique<editor::ImportFileDialog>(*window), executor,
                                 scheduler, random);
    return window;
  });

  windows.add("onboarding", [this]() -> std::unique_ptr<QWidget> {
    return std::make_unique<OnboardingWindow>(
        OnboardingServices{.settings = controller.settings(),
                           .permissions = controller.permissions(),
                           .browsers = browsers,
                           .apiKey = apiKeyPresence,
                           .scheduler = scheduler,
                           .actions = {.openAccessibilitySettings =
                                           [this] { desktopSettings.openAccessibilitySettings(); },
                                       .relaunch = [this] { relaunch(); }},
                           .showEditor = [this] { showEditor(); },
                           .hasTray = [] { return TrayMenu::hasTray(); },
                           .hasGroup =
                               [this](std::string_view title) {
                                 const auto& groups = controller.store().groups();
                                 return std::any_of(
                                     groups.begin(), groups.end(),
                                     [&](const auto& group) { return group.title == title; });
                               }},
        onboardingViews(
            OnboardingViewServices{.settings = controller.settings(),
                                   .keychain = keychain,
                                   .keyring = controller.keyring(),
                                   .clock = clock,
                                   .permissions = controller.permissions(),
                                   .shortcuts = controller.shortcuts(),
                                   .hotkeys = controller.hotkey(),
                                   .systemShortcuts = &platform::currentSystemShortcutMap,
                                   .loginItem = loginItem}));
  });

  addSettingsWindow(
      windows,
      SettingsServices{
          .general = GeneralSettingsServices{.shortcuts = controller.shortcuts(),
                                             .hotkeys = controller.hotkey(),
                                             .systemShortcuts = &platform::currentSystemShortcutMap,
                                             .permissions = settingsPermissions,
                                             .loginItem = loginItem,
                                             .store = controller.store(),
                                             .showOnboarding = [this] { windows.showOnboarding(); },
                                             .showEditor = [this] { showEditor(); }},
          .settings = controller.settings(),
          .keychain = keychain,
          .keyring = controller.keyring(),
          .clock = clock,
          .makePrivacy = [this]() -> std::unique_ptr<QWidget> {
            return std::make_unique<PrivacyTab>(PrivacyTabInputs{
                .settings = controller.settings(),
                .permissions = controller.permissions(),
                .applications = installedApplications,
                .sensitiveInFile = {[this] { return controller.sensitiveSnippetsInFile().size(); },
                                    [this](std::function<void()> changed) {
                                      return controller.store().snippetsChanged().connect(
                                          [changed](const auto&) { changed(); });
                                    }},
                .moveSensitiveToKeychain = [this] { controller.moveSensitiveToKeychain(); }});
          },
          .makeAdvanced = [this]() -> std::unique_ptr<QWidget> {
            return std::make_unique<AdvancedTab>(AdvancedTabInputs{
                .settings = controller.settings(),
                .hasLastContext = {[this] { return controller.lastContext().has_value(); },
                                   [this](std::function<void()> changed) {
                                     return controller.lastContextChanged().connect(
                                         [changed](const auto&) { changed(); });
                                   }},
                .copyLastContext = [this] { controller.copyLastContext(); },
                .hasLastFormContext = {[this] { return controller.lastFormContext().has_value(); },
                                       [this](std::function<void()> changed) {
                                         return controller.lastFormContextChanged().connect(
                                             [changed](const auto&) { changed(); });
                                       }},
                .copyLastFormContext = [this] { controller.copyLastFormContext(); }});
          }});
}

std::unique_ptr<ApplicationRoot> ApplicationRoot::make(std::string& problem) {
  Essentials essentials;
  try {
    essentials.snippetFile = SnippetStore::defaultURL();
    essentials.usageFile = UsageStore::defaultURL();
    essentials.defaultsFile = platform::JsonDefaultsStore::standardFile();
  } catch (const files::NoHomeFolderError& error) {
    problem = error.what();
    return nullptr;
  }
  // This process holds the instance lock, so nothing else writes these files now: a
  // temporary beside them is left from a process that ended while writing.
  files::removeStaleTemporaries(essentials.usageFile);
  files::removeStaleTemporaries(essentials.defaultsFile);
  essentials.keys = platform::XTestKeyStrokePoster::open();
  if (!essentials.keys) {
    problem = "Tastendrücke lassen sich nicht senden (XTest fehlt).";
    return nullptr;
  }
  essentials.hotkeys = platform::X11HotkeyRegistrar::open();
  if (!essentials.hotkeys) {
    problem = "Die Anzeige lässt sich nicht öffnen.";
    return nullptr;
  }
  return std::unique_ptr<ApplicationRoot>(new ApplicationRoot(std::move(essentials)));
}

ApplicationRoot::ApplicationRoot(Essentials essentials)
    : components_(std::make_unique<Components>(std::move(essentials))) {
  components_->controller.permissions().setAccessibilitySettingsOpener(
      [&components = *components_] { components.desktopSettings.openAccessibilitySettings(); });
  components_->registerWindows();
}

ApplicationRoot::~ApplicationRoot() = default;

void ApplicationRoot::start() {
  Components& components = *components_;
  components.tray = std::make_unique<TrayMenu>(
      brandMark::menuBarImage(QApplication::palette()),
      [&components] { return components.trayInputs(); },
      [&components] {
        components.controller.permissions().refreshAccessibility();
        components.controller.permissions().refreshBrowsers();
      },
      components.trayActions());
  const auto refresh = [&components](const auto&) { components.tray->refresh(); };
  components.trayRefreshes.push_back(components.controller.hotkey().changed().connect(refresh));
  components.trayRefreshes.push_back(
      components.controller.store().lastErrorChanged().connect(refresh));
  components.trayRefreshes.push_back(
      components.controller.store().warningsChanged().connect(refresh));
  components.trayRefreshes.push_back(
      components.controller.permissions().accessibilityGrantedChanged().connect(refresh));
  components.trayRefreshes.push_back(
      components.controller.permissions().browserStatusChanged().connect(refresh));
  components.trayRefreshes.push_back(
      components.apiKeyPresence.changed.connect([&components] { components.tray->refresh(); }));
  components.tray->show();
  // When the folder of snippets.json takes nothing at quit, the edits go to the state
  // folder or the home folder, and only when no disk takes them to the session's folder
  // in memory.
  if (const std::filesystem::path state = files::xdgStateHome(); !state.empty()) {
    components.unsavedFolders.lasting.push_back(state / "Textorra");
  }
  components.unsavedFolders.lasting.push_back(files::homeFolder());
  std::string noSessionFolder;
  if (const auto session = instanceFolder(files::processEnvironment, noSessionFolder)) {
    components.unsavedFolders.session = *session / "textorra";
  }
  if (EditorModel::mayHaveUnsavedEditsToTell(components.essentials.snippetFile,
                                             components.unsavedFolders)) {
    EditorModel& model = components.editorModel();
    editor::announceUnsavedEdits(
        model, [&components](const std::string& message) { components.toast.show(message); });
    // The toast is gone in a moment: the editor's banner keeps saying where the edits are.
    if (model.unsavedEditsNotice()) {
      components.showEditor();
    }
  }
  if (onboardingOpensAtStart(components.controller.settings())) {
    components.windows.showOnboarding();
  }
  // Last, so that it stands in front of the onboarding a reset brings back.
  if (const auto& damaged = components.defaults.damagedFileCopy()) {
    components.settingsResetNotice =
        tellSettingsReset(*damaged, components.defaults.damagedFileLeftValues());
  }
}

void ApplicationRoot::dispatch(const std::vector<std::string>& urls) {
  components_->urlCommands.dispatch(urls);
}

bool ApplicationRoot::finishBackgroundWork(std::chrono::milliseconds bound) {
  return components_->executor.waitUntilIdle(bound);
}

void ApplicationRoot::activate() {
  if (components_->tray) {
    components_->tray->popUpWhereNoTray();
  }
}

}  // namespace textorra::app
