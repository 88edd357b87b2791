/*
 * Supplies the onboarding window with factories for widgets that the settings already use. Calling
 * onboardingViews builds no widget; each stored function makes a new one when it is called and
 * hands it the given parent. The functions carry their own copy of the services struct, whose
 * reference members still point to the caller's objects.
 */
#include "app/main/OnboardingViewsOfSettings.h"

#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <utility>

#include "app/settings/BrowserAccessRow.h"
#include "app/settings/LaunchAtLoginToggle.h"
#include "app/settings/ShortcutRecorder.h"
#include "app/settings/TavoSettingsModel.h"
#include "app/settings/TavoSettingsView.h"

namespace textorra::app {
namespace {

// The assistant's view with its model, which lives as long as the view.
class TavoSettingsHolder final : public QWidget {
 public:
  // `changed` runs whenever the model emits its own signal. It is called unchecked, so an empty
  // function would throw.
  TavoSettingsHolder(AppSettings& settings, KeychainBackend& keychain, KeyringAccess& keyring,
                     const Clock& clock, std::function<void()> changed, QWidget* parent)
      : QWidget(parent),
        model_(std::make_unique<TavoSettingsModel>(settings, keychain, clock, std::string(),
                                                   &keyring)),
        changed_(model_->changed.connect([changed = std::move(changed)] { changed(); })) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new TavoSettingsView(*model_, this, TavoSettingsView::Placement::onboardingStep));
  }

 private:
  // Must stay declared before changed_, whose initialiser already uses the model's signal.
  // Destruction runs in reverse, so the connection goes before the model.
  std::unique_ptr<TavoSettingsModel> model_;
  Connection changed_;
};

}  // namespace

OnboardingViews onboardingViews(OnboardingViewServices services) {
  OnboardingViews views;
  views.tavoSettings = [services](QWidget* parent, std::function<void()> changed) -> QWidget* {
    return new TavoSettingsHolder(services.settings, services.keychain, services.keyring,
                                  services.clock, std::move(changed), parent);
  };
  views.browserAccessRow = [services](const BrowserAutomation::Browser& browser,
                                      QWidget* parent) -> QWidget* {
    return new BrowserAccessRow(browser, services.permissions, parent);
  };
  // Each call makes a fresh recording, owned by its recorder. It records openPanel, and fillForm
  // goes along as the other name, with its German label.
  views.shortcutRecorder = [services](QWidget* parent) -> QWidget* {
    return new ShortcutRecorder(
        QStringLiteral("Tastenkürzel"),
        std::make_unique<ShortcutRecording>(
            services.shortcuts, services.hotkeys, platform::ShortcutName::openPanel,
            std::vector<ShortcutRecording::OtherName>{
                {platform::ShortcutName::fillForm, "Formular füllen"}},
            services.systemShortcuts),
        parent);
  };
  views.launchAtLogin = [services](QWidget* parent) -> QWidget* {
    return new LaunchAtLoginToggle(services.loginItem, parent);
  };
  return views;
}

}  // namespace textorra::app
