#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/onboarding/OnboardingWindow.h"
#include "tests/app/onboarding/OnboardingFixture.h"
#include "tests/screenshots/SceneLists.h"

namespace textorra::app::screenshots {

namespace {

using app::OnboardingStep;

// Stand-ins of the views the steps embed, shaped like them, so the steps can be seen with
// something in their forms.
app::OnboardingViews standInViews() {
  app::OnboardingViews views;
  // The change callback is ignored, since nothing in this form alters a setting.
  views.tavoSettings = [](QWidget* parent, std::function<void()> /*changed*/) {
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* consent = new QLabel(
        QStringLiteral("Tavo schickt eine Beschreibung des Feldes an TypeSafe. Werte deiner "
                       "Einträge verlassen deinen Computer nicht."),
        view);
    consent->setWordWrap(true);
    layout->addWidget(consent);
    // Left alignment keeps the button at its natural width; without it the vertical layout would
    // stretch it over the whole row.
    layout->addWidget(new QPushButton(QStringLiteral("Einwilligen"), view), 0, Qt::AlignLeft);
    auto* key = new QFormLayout;
    auto* field = new QLineEdit(view);
    field->setPlaceholderText(QStringLiteral("API-Schlüssel einfügen"));
    key->addRow(QStringLiteral("API-Schlüssel"), field);
    layout->addLayout(key);
    auto* toggle = new QCheckBox(QStringLiteral("Vorschläge mit Tavo"), view);
    toggle->setEnabled(false);
    layout->addWidget(toggle);
    return view;
  };
  views.browserAccessRow = [](const app::BrowserAutomation::Browser& browser, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the name all spare width, which pushes the state text to the right
    // edge.
    layout->addWidget(new QLabel(QString::fromStdString(browser.name), row), 1);
    layout->addWidget(new QLabel(QStringLiteral("Erlaubt, solange er läuft"), row));
    return row;
  };
  views.shortcutRecorder = [](QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Tastenkürzel"), row), 1);
    layout->addWidget(new QPushButton(QStringLiteral("Strg+Leertaste"), row));
    return row;
  };
  views.launchAtLogin = [](QWidget* parent) {
    return new QCheckBox(QStringLiteral("Beim Anmelden starten"), parent);
  };
  return views;
}

// The defaults describe the accessibility step without trust and with a tray, so a scene names
// only the fields in which it differs.
struct SceneSetup {
  OnboardingStep step = OnboardingStep::accessibility;
  bool trustedAtLaunch = false;
  bool trustedNow = false;
  bool hasTray = true;
};

// The window with fakes behind it, opened on `setup.step` through the stored resume step.
class OnboardingScene final : public QWidget {
 public:
  explicit OnboardingScene(const SceneSetup& setup)
      : services_(setup.trustedAtLaunch), hasTray_(setup.hasTray) {
    // The fixture was built with the trust at launch, and this sets the present one, so the two
    // can differ. False then true is a permission given while the program runs; true and true is
    // one it already had at the start.
    services_.accessibility.setTrusted(setup.trustedNow);
    services_.browsers.installed = {{"firefox", AutomationStatus::granted()},
                                    {"chromium", AutomationStatus::notRunning()}};
    // Written before the window is created, so the window finds it whenever it looks. The setting
    // holds an integer, hence the cast from the enum.
    services_.settings.onboardingResumeStep.set(static_cast<std::int64_t>(setup.step));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    window_ = new app::OnboardingWindow({services_.settings,
                                         services_.permissions,
                                         services_.browsers,
                                         services_.apiKey,
                                         services_.scheduler,
                                         {},
                                         {},
                                         [this] { return hasTray_; },
                                         // The sample group of a first start.
                                         [](std::string_view) { return true; }},
                                        standInViews(), this);
    layout->addWidget(window_);
  }
  // The window goes while the services it reports its hiding to are still there.
  ~OnboardingScene() override { delete window_; }

 private:
  textorra::testing::OnboardingServicesFixture services_;
  bool hasTray_;
  // A plain pointer to a Qt child. The QWidget base would delete it only after services_ had been
  // destroyed, which is why the destructor deletes it by hand first.
  app::OnboardingWindow* window_;
};

// The setup is captured by value because the returned function runs long after this call, and once
// for each palette when pictures are taken.
Scene scene(const char* name, SceneSetup setup) {
  return {name, [setup] { return std::make_unique<OnboardingScene>(setup); }};
}

}  // namespace

// An empty setup is the first step without trust. With only trustedNow set, trust came after
// launch, which is the restart state; with both flags set it was there from the beginning.
Scenes onboardingScenes() {
  return {
      scene("onboarding-accessibility", {}),
      scene("onboarding-accessibility-restart", {.trustedNow = true}),
      scene("onboarding-accessibility-granted", {.trustedAtLaunch = true, .trustedNow = true}),
      scene("onboarding-tavo", {.step = OnboardingStep::tavo}),
      scene("onboarding-browser", {.step = OnboardingStep::browser}),
      scene("onboarding-start", {.step = OnboardingStep::start}),
      scene("onboarding-no-tray", {.step = OnboardingStep::start, .hasTray = false}),
  };
}

}  // namespace textorra::app::screenshots
