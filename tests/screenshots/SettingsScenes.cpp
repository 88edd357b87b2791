/*
 * Supplies three screenshot scenes of the settings window: the general tab, and the assistant tab
 * without and with a stored key. Each factory call makes a new SettingsScene, which owns its fakes
 * and the application objects built on them, so scenes share no state. The constructor prepares
 * the fakes first, so that the window is built from the state the picture is to show, then selects
 * a tab and puts the window into its own layout.
 */
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/settings/AdvancedTab.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/PrivacyTab.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/TavoSettingsView.h"
#include "core/store/InMemorySecretStore.h"
#include "core/store/KeychainStore.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/input/fake/FakeHotkeyRegistrar.h"
#include "platform/system/linux/GnomeSystemShortcuts.h"
#include "tests/app/settings/SettingsFakes.h"
#include "tests/screenshots/SceneLists.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/NamedChild.h"
#include "tests/support/TempFolder.h"

namespace textorra::app::screenshots {

using textorra::testing::namedChild;

namespace {

using app::GeneralSettings;
using app::SettingsWindow;
using app::TavoSettingsModel;
using app::TavoSettingsView;

// Reports the permission as missing for the scene's whole life. Requests and refreshes do nothing,
// so building or showing the window cannot alter that answer.
class ScenePermissions final : public SettingsPermissions {
 public:
  bool accessibilityGranted() const override { return false; }
  Signal<bool>& accessibilityGrantedChanged() override { return changed_; }
  void requestAccessibility() override {}
  void refreshAccessibility() override {}

 private:
  Signal<bool> changed_;
};

// The settings window with its four tabs over fakes it owns: the picker's default chord
// collides with the desktop's input-source switch, another program holds the fill-form
// chord, the sample entries are loaded.
class SettingsScene final : public QWidget {
 public:
  // Both assistant values select the same tab; they differ in whether the constructor stores
  // consent and a key.
  enum class Tab { general, assistantWithoutKey, assistantWithKey };

  explicit SettingsScene(Tab tab) {
    registrar_.taken.insert({platform::VirtualKey::space,
                             platform::ModifierFlag::control | platform::ModifierFlag::shift});
    desktop_.next = {"<Control>space"};
    // Created here and not in a member initialiser, so that the chord is already taken in
    // registrar_ when the service is built on center_.
    hotkeys_ = std::make_unique<app::HotkeyService>(center_);
    store_.load();
    if (tab == Tab::assistantWithKey) {
      settings_.tavoConsentDate.set(819191700.0);
      settings_.tavoEnabled.set(true);
      keychain_.items[{KeychainStore::apiKey.service, KeychainStore::apiKey.account}] = "sk-1";
    }
    auto general = std::make_unique<GeneralSettings>(app::GeneralSettingsServices{
        center_, *hotkeys_, [this] { return platform::systemShortcutMap(desktop_); }, permissions_,
        loginItem_, store_, [] {}, [] {}});
    auto privacy = std::make_unique<app::PrivacyTab>(
        app::PrivacyTabInputs{settings_, browserPermissions_, applications_,
                              app::testing::observe(sensitiveInFile_), [] {}});
    auto advanced = std::make_unique<app::AdvancedTab>(
        app::AdvancedTabInputs{settings_, app::testing::observe(hasContext_), [] {},
                               app::testing::observe(hasFormContext_), [] {}});
    auto window = std::make_unique<SettingsWindow>(
        SettingsWindow::Tabs{std::move(general), std::make_unique<TavoSettingsView>(model_),
                             std::move(privacy), std::move(advanced)});
    namedChild<QTabWidget>(*window, "settingsTabs").setCurrentIndex(tab == Tab::general ? 0 : 1);
    if (tab == Tab::assistantWithKey) {
      // model_ was constructed before this body put the key into keychain_, so the refresh has to
      // come after it. The save below passes the value that is already stored.
      model_.refresh();
      // The status line as after a save.
      model_.save("sk-1");
    }
    // Read before the window enters the layout, which from then on sets its size. Fixing the scene
    // to this size keeps the window as large as it was on its own.
    setFixedSize(window->size());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the window reparents it to the scene, so Qt's parent owns it from here and the
    // unique_ptr has to let go.
    layout->addWidget(window.release());
    setWindowTitle(QStringLiteral("Einstellungen"));
  }

 private:
  // Members are constructed in this order, and later ones receive earlier ones: folder_ goes into
  // loginItem_ and store_, defaults_ into center_ and settings_, scheduler_ into store_ and
  // clock_. Moving one below its user would hand over an object that is not yet constructed.
  textorra::testing::TempFolder folder_;
  textorra::testing::FakeDefaultsStore defaults_;
  platform::FakeHotkeyRegistrar registrar_;
  platform::ShortcutCenter center_{defaults_, registrar_};
  std::unique_ptr<app::HotkeyService> hotkeys_;
  platform::InputSourceAccelerators desktop_;
  ScenePermissions permissions_;
  app::LoginItem loginItem_{folder_ / "autostart" / "textorra.desktop", "/usr/bin/textorra"};
  textorra::testing::FakeFileWatcher watcher_;
  textorra::testing::ManualScheduler scheduler_;
  SnippetStore store_{folder_ / "snippets.json", std::make_unique<InMemorySecretStore>(), watcher_,
                      scheduler_};
  AppSettings settings_{defaults_};
  textorra::testing::FakeKeychainBackend keychain_;
  textorra::testing::ManualClock clock_{scheduler_, 819191700.0};
  TavoSettingsModel model_{settings_, keychain_, clock_, "Europe/Berlin"};
  platform::FakeAccessibility ax_;
  app::testing::AnswerProbe probe_;
  app::Permissions browserPermissions_{ax_, probe_};
  app::testing::FakeApplications applications_{{}};
  Property<std::size_t> sensitiveInFile_{0};
  Property<bool> hasContext_{false};
  Property<bool> hasFormContext_{false};
};

}  // namespace

Scenes settingsScenes() {
  return {
      {"settings-general-conflict",
       [] { return std::make_unique<SettingsScene>(SettingsScene::Tab::general); }},
      {"settings-assistant-no-key",
       [] { return std::make_unique<SettingsScene>(SettingsScene::Tab::assistantWithoutKey); }},
      {"settings-assistant-key",
       [] { return std::make_unique<SettingsScene>(SettingsScene::Tab::assistantWithKey); }},
  };
}

}  // namespace textorra::app::screenshots
