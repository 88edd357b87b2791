/*
 * Builds the privacy and advanced tabs of the settings, each in a fuller and a barer state, and
 * the application picker. A tab scene creates a host widget that owns the settings, fakes and
 * properties, sets their values and creates the tab last. Returning the host keeps that data alive
 * for as long as the tab is on show. The picker needs no host, as it is handed its entries
 * directly.
 */
#include <QVBoxLayout>

#include "app/settings/AdvancedTab.h"
#include "app/settings/ApplicationPicker.h"
#include "app/settings/PrivacyTab.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "tests/app/settings/SettingsFakes.h"
#include "tests/screenshots/SceneLists.h"
#include "tests/support/Fakes.h"

namespace textorra::app::screenshots {

namespace {

using app::testing::AnswerProbe;
using app::testing::FakeApplications;

// The settings window's size, so the tabs are seen as they will be.
constexpr QSize kWindowSize{580, 560};

// A tab with everything it reads, which lives as long as the picture's widget.
class TabHost : public QWidget {
 public:
  TabHost() {
    setFixedSize(kWindowSize);
    new QVBoxLayout(this);
  }

  // Adding the tab to the layout makes the host its parent, which then deletes it. The name hides
  // QWidget::show() for code that holds a TabHost; through a QWidget pointer the usual one is
  // still reached.
  void show(QWidget* tab) { layout()->addWidget(tab); }

  // The settings are built on the defaults, and the permissions on `ax` and `probe`, so each has
  // to be declared after what it uses.
  textorra::testing::FakeDefaultsStore defaults;
  AppSettings settings{defaults};
  platform::FakeAccessibility ax;
  AnswerProbe probe;
  app::Permissions permissions{ax, probe};
  // Icons as desktop entries name them: by a name in the icon theme, by a file, or not at
  // all (Bitwarden).
  FakeApplications applications{{{"org.gnome.gedit", "Texteditor", "accessories-text-editor"},
                                 {"org.keepassxc.KeePassXC", "KeePassXC", "gcr-password"},
                                 {"com.bitwarden.desktop", "Bitwarden"},
                                 {"org.gnome.seahorse.Application", "Passwörter und Schlüssel",
                                  "/usr/share/icons/hicolor/48x48/apps/gcr-key-pair.png"}}};
  Property<std::size_t> sensitiveInFile{0};
  Property<bool> hasContext{false};
  Property<bool> hasFormContext{false};
};

std::unique_ptr<QWidget> privacy(bool everything) {
  auto host = std::make_unique<TabHost>();
  if (everything) {
    host->probe.installed = {{"firefox", AutomationStatus::granted()},
                             {"google-chrome", AutomationStatus::notRunning()},
                             {"chromium", AutomationStatus::notRunning()}};
    host->sensitiveInFile.set(3);
  }
  // Runs in both states, so even the "empty" scene has one excluded application. Its id is also in
  // the host's `applications`, where its name and icon stand.
  host->settings.excludedBundleIDs.edit([](auto& ids) { ids.push_back("org.gnome.gedit"); });
  host->show(new app::PrivacyTab({host->settings, host->permissions, host->applications,
                                  app::testing::observe(host->sensitiveInFile), [] {}}));
  return host;
}

std::unique_ptr<QWidget> advanced(bool everything) {
  auto host = std::make_unique<TabHost>();
  // Without the flag, the thresholds stay as the settings give them and both context properties
  // stay false.
  if (everything) {
    host->settings.thresholds.set({0.33, 1.0, 0.125});
    host->hasContext.set(true);
    host->hasFormContext.set(true);
  }
  host->show(new app::AdvancedTab({host->settings, app::testing::observe(host->hasContext), [] {},
                                   app::testing::observe(host->hasFormContext), [] {}}));
  return host;
}

}  // namespace

Scenes privacyScenes() {
  return {
      {"settings-privacy", [] { return privacy(true); }},
      {"settings-privacy-empty", [] { return privacy(false); }},
      {"settings-privacy-picker",
       [] {
         FakeApplications applications{
             {{"org.gnome.gedit", "Texteditor", "accessories-text-editor"},
              {"org.gnome.Calculator", "Rechner", "accessories-calculator"},
              {"org.keepassxc.KeePassXC", "KeePassXC", "gcr-password"},
              {"firefox", "Firefox"}}};
         auto entries = applications.all();
         // The list above is not in name order; sorted by name it runs Firefox, KeePassXC,
         // Rechner, Texteditor.
         app::sortByName(entries);
         auto picker = std::make_unique<app::ApplicationPicker>(entries, nullptr);
         picker->setWindowModality(Qt::NonModal);
         return picker;
       }},
      {"settings-advanced", [] { return advanced(false); }},
      {"settings-advanced-contexts", [] { return advanced(true); }},
  };
}

}  // namespace textorra::app::screenshots
