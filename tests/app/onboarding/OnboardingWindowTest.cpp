#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/onboarding/OnboardingWindow.h"
#include "app/shell/AppWindows.h"
#include "tests/app/onboarding/OnboardingFixture.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

using testing::namedChild;

// The rows are found by an object name made of the step's number, for example step-0 for the first
// one, so they don't depend on the visible titles.
QAbstractButton& stepRow(OnboardingWindow& window, OnboardingStep step) {
  const std::string name = "step-" + std::to_string(static_cast<std::int64_t>(step));
  return namedChild<QAbstractButton>(window, name.c_str());
}

// The content of the step on screen.
QWidget& content(OnboardingWindow& window) {
  return namedChild<QWidget>(window, "stepContent");
}

using Step = OnboardingStep;

// Receives the links the window opens instead of a browser.
class LinkCatcher final : public QObject {
  Q_OBJECT

 public:
  // The handler is registered for the whole process, so it has to be taken back in the destructor;
  // otherwise later links would go to a destroyed object.
  LinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
  ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
  std::vector<QString> opened;

 public Q_SLOTS:
  void open(const QUrl& url) { opened.push_back(url.toString()); }
};

class OnboardingWindowTest : public ::testing::Test {
 protected:
  explicit OnboardingWindowTest(bool trustedAtLaunch = false) : services(trustedAtLaunch) {}

  // The flow's own actions are recorded here as plain words. The callbacks for tray and groups
  // read the fixture's members when called, so a test sets those members before it opens the
  // window.
  OnboardingServices windowServices() {
    return {services.settings,
            services.permissions,
            services.browsers,
            services.apiKey,
            services.scheduler,
            {[this] { services.calls.push_back("openAccessibilitySettings"); },
             [this] { services.calls.push_back("relaunch"); }},
            [this] { services.calls.push_back("showEditor"); },
            [this] { return hasTray; },
            [this](std::string_view title) { return groups.contains(std::string(title)); }};
  }

  // Stand-ins of the embedded views: the assistant's gives consent and stores a key.
  OnboardingViews views() {
    OnboardingViews made;
    made.tavoSettings = [this](QWidget* parent, std::function<void()> changed) {
      // Counts how often the view is built, which lets a test see that a reopened window doesn't
      // reuse the old one.
      ++made_["tavo"];
      auto* button = new QPushButton(QStringLiteral("Einwilligen und Schlüssel speichern"), parent);
      // Consent and key are stored before the callback runs, since the callback makes the window
      // look at both again. The key still comes back through the queued keyring request.
      QObject::connect(button, &QPushButton::clicked, button, [this, changed] {
        services.settings.tavoConsentDate.set(1000.0);
        services.storeKey("sk-test");
        changed();
      });
      // Zero leaves the button at its natural height; a test that needs a page longer than the
      // window raises it.
      button->setMinimumHeight(tavoViewHeight);
      return button;
    };
    made.browserAccessRow = [](const BrowserAutomation::Browser& browser, QWidget* parent) {
      auto* row = new QLabel(QString::fromStdString(browser.name), parent);
      // The shared object name lets a test collect the rows and compare their order.
      row->setObjectName(QStringLiteral("browserRow"));
      return row;
    };
    made.shortcutRecorder = [](QWidget* parent) {
      return new QLabel(QStringLiteral("Tastenkürzel: Strg+Leertaste"), parent);
    };
    made.launchAtLogin = [](QWidget* parent) {
      return new QLabel(QStringLiteral("Beim Anmelden starten"), parent);
    };
    return made;
  }

  // The caller owns the window and has to let it go before the fixture, whose members it refers
  // to.
  std::unique_ptr<OnboardingWindow> open() {
    auto window = std::make_unique<OnboardingWindow>(windowServices(), views());
    window->show();
    return window;
  }

  // The visible button of `window` titled `title`, or null.
  static QAbstractButton* button(QWidget& window, const QString& title) {
    for (auto* candidate : window.findChildren<QAbstractButton*>()) {
      // Asks for visibility relative to the window, so a widget on a hidden page is passed over
      // although it exists in the tree. Without this, buttons of other steps could be found.
      if (candidate->text() == title && candidate->isVisibleTo(&window)) {
        return candidate;
      }
    }
    return nullptr;
  }

  // The text has to match a label in full, so a changed sentence counts as not shown.
  static bool shows(QWidget& window, const QString& text) {
    for (auto* label : window.findChildren<QLabel*>()) {
      if (label->text() == text && label->isVisibleTo(&window)) {
        return true;
      }
    }
    return false;
  }

  // Declared first, so the services exist before the other members and outlive them.
  testing::OnboardingServicesFixture services;
  bool hasTray = true;
  int tavoViewHeight = 0;
  std::set<std::string> groups{"Beispiele mit Platzhaltern"};
  std::map<std::string, int> made_;
};

TEST_F(OnboardingWindowTest, AFreshStartShowsTheFirstStepAtTheWindowsOwnSize) {
  auto window = open();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Willkommen bei Textorra"));
  EXPECT_EQ(window->size(), QSize(760, 540));
  EXPECT_EQ(window->flow().step(), Step::accessibility);
  EXPECT_TRUE(shows(*window, QStringLiteral("Erlaube die Bedienungshilfen")));
  EXPECT_TRUE(button(*window, QStringLiteral("Bedienungshilfen erlauben …")));
  EXPECT_FALSE(shows(*window, QStringLiteral("Erlaubt")));
  for (const char* title : {"Bedienungshilfen", "Vorschläge mit Tavo", "Browser", "Loslegen"}) {
    EXPECT_TRUE(button(*window, QString::fromUtf8(title))) << title << " in the sidebar";
  }
  // The hint exists in the tree either way; what changes is its visibility.
  EXPECT_FALSE(namedChild<QLabel>(*window, "noTrayHint").isVisibleTo(window.get()))
      << "a tray exists";
}

struct FooterCase {
  Step step;
  bool back;
  const char* next;  // empty: no next button
  bool editAndDone;
};

// The expected row is the same whichever way a step is reached, so the table goes through the
// sidebar. Back is missing on the first step, and on the last one the two closing buttons replace
// the forward button. The clicks after the loop start from the last step, go back to the browser
// step and forward again.
TEST_F(OnboardingWindowTest, TheFooterOfEveryStep) {
  const std::vector<FooterCase> cases = {
      {Step::accessibility, false, "Weiter", false},
      {Step::tavo, true, "Ohne Tavo weiter", false},
      {Step::browser, true, "Ohne Browser-Zugriff weiter", false},
      {Step::start, true, "", true},
  };
  auto window = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    stepRow(*window, c.step).click();
    ASSERT_EQ(window->flow().step(), c.step) << "every step can be chosen in the sidebar";
    EXPECT_EQ(namedChild<QPushButton>(*window, "backButton").isVisibleTo(window.get()), c.back);
    EXPECT_EQ(namedChild<QPushButton>(*window, "nextButton").isVisibleTo(window.get()),
              std::string(c.next) != "");
    // The text is compared just where the button is visible; a hidden one may keep any text.
    if (std::string(c.next) != "") {
      EXPECT_EQ(namedChild<QPushButton>(*window, "nextButton").text(), QString::fromUtf8(c.next));
    }
    EXPECT_EQ(namedChild<QPushButton>(*window, "editEntriesButton").isVisibleTo(window.get()),
              c.editAndDone);
    EXPECT_EQ(namedChild<QPushButton>(*window, "doneButton").isVisibleTo(window.get()),
              c.editAndDone);
  }
  namedChild<QPushButton>(*window, "backButton").click();
  EXPECT_EQ(window->flow().step(), Step::browser);
  namedChild<QPushButton>(*window, "nextButton").click();
  EXPECT_EQ(window->flow().step(), Step::start);
}

TEST_F(OnboardingWindowTest, TrustGivenLaterOffersTheRestartAndTheStepFollowsThePoll) {
  // The fake grants trust as soon as it is asked, so one click leads from the request button to
  // the restart notice. Trust was missing at launch, which is why a restart is needed at all.
  services.accessibility.grantOnRequest(true);
  auto window = open();
  button(*window, QStringLiteral("Bedienungshilfen erlauben …"))->click();
  EXPECT_EQ(services.calls, std::vector<std::string>{"openAccessibilitySettings"});
  EXPECT_TRUE(shows(*window, QStringLiteral("Erlaubt")));
  EXPECT_TRUE(shows(
      *window, QStringLiteral("Das System übernimmt die Erlaubnis erst nach einem Neustart von "
                              "Textorra. Die Einrichtung geht danach hier weiter.")));
  EXPECT_FALSE(button(*window, QStringLiteral("Bedienungshilfen erlauben …")));

  services.accessibility.setTrusted(false);  // withdrawn in the desktop's settings
  // One virtual second is one tick of the trust poll. The window has to follow it without a click,
  // in both directions.
  services.scheduler.advance(1.0);
  EXPECT_TRUE(button(*window, QStringLiteral("Bedienungshilfen erlauben …")))
      << "the request button is back after a tick";
  services.accessibility.setTrusted(true);
  services.scheduler.advance(1.0);

  button(*window, QStringLiteral("Textorra neu starten"))->click();
  EXPECT_EQ(services.calls.back(), "relaunch");
  // The recorded action is a bare word here, so the stored step is checked apart from it: 1 is the
  // assistant step, where the restarted application goes on.
  EXPECT_EQ(*services.settings.onboardingResumeStep, 1);
}

class TrustedWindowTest : public OnboardingWindowTest {
 protected:
  TrustedWindowTest() : OnboardingWindowTest(true) {}
};

TEST_F(TrustedWindowTest, TrustFromBeforeLaunchShowsOnlyGranted) {
  auto window = open();
  EXPECT_TRUE(shows(*window, QStringLiteral("Erlaubt")));
  EXPECT_FALSE(button(*window, QStringLiteral("Textorra neu starten")));
  EXPECT_FALSE(button(*window, QStringLiteral("Bedienungshilfen erlauben …")));
}

TEST_F(OnboardingWindowTest, TheAssistantStepsOfferGoesOnceConsentAndKeyAreThere) {
  // Has to exist before a link is activated, since the link would otherwise go to the system's
  // handler for web addresses.
  LinkCatcher links;
  auto window = open();
  stepRow(*window, Step::tavo).click();
  EXPECT_TRUE(shows(*window, QStringLiteral("3 Wochen kostenlos testen")));
  QLabel* link = nullptr;
  // The label shows its link as rich text, so it is found by its accessible name.
  for (auto* label : window->findChildren<QLabel*>()) {
    if (label->accessibleName() == QStringLiteral("Konto anlegen und Schlüssel erzeugen")) {
      link = label;
    }
  }
  ASSERT_NE(link, nullptr);
  // Emitting the signal stands in for a click on the link inside the label, whose position the
  // test would otherwise have to work out.
  Q_EMIT link->linkActivated(QStringLiteral("https://console.typesafe.ai/keys"));
  EXPECT_EQ(links.opened, std::vector<QString>{QStringLiteral("https://console.typesafe.ai/keys")});

  button(*window, QStringLiteral("Einwilligen und Schlüssel speichern"))->click();
  // The click has only queued the question to the keyring. The offer goes away when the answer
  // reaches the window.
  services.keyringAnswers();
  EXPECT_FALSE(shows(*window, QStringLiteral("3 Wochen kostenlos testen")));
  EXPECT_EQ(namedChild<QPushButton>(*window, "nextButton").text(), QStringLiteral("Weiter"));
}

TEST_F(OnboardingWindowTest, TheBrowserStepHoldsARowPerInstalledBrowserInTheirOrder) {
  // The map sorts chromium before firefox, but the rows are expected the other way round. This
  // shows that the order comes from the application's list of browsers and not from the probe.
  services.browsers.installed = {{"chromium", AutomationStatus::notRunning()},
                                 {"firefox", AutomationStatus::granted()}};
  auto window = open();
  stepRow(*window, Step::browser).click();
  std::vector<QString> rows;
  for (auto* row : window->findChildren<QLabel*>(QStringLiteral("browserRow"))) {
    rows.push_back(row->text());
  }
  EXPECT_EQ(rows, (std::vector<QString>{QStringLiteral("Firefox"), QStringLiteral("Chromium")}));
  EXPECT_EQ(namedChild<QPushButton>(*window, "nextButton").text(), QStringLiteral("Weiter"));

  services.browsers.installed.clear();
  // Clearing the probe isn't enough, because the permissions keep what they read last. Leaving the
  // step and coming back then shows the page without rows.
  services.permissions.refreshBrowsers();
  stepRow(*window, Step::start).click();
  stepRow(*window, Step::browser).click();
  EXPECT_TRUE(window->findChildren<QLabel*>(QStringLiteral("browserRow")).isEmpty());
  EXPECT_EQ(namedChild<QPushButton>(*window, "nextButton").text(),
            QStringLiteral("Ohne Browser-Zugriff weiter"));
}

// The widgets Tab visits, in its order, from the first sidebar row.
std::vector<QWidget*> tabStops(OnboardingWindow& window) {
  // Qt's focus chain is a ring through the widgets of the window, so the walk ends when it is back
  // at its start. It also holds widgets that Tab skips; the filter keeps those that accept Tab,
  // are enabled and belong to the visible page.
  std::vector<QWidget*> stops;
  QWidget* first = &stepRow(window, Step::accessibility);
  QWidget* at = first;
  do {
    if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(&window) && at->isEnabled()) {
      stops.push_back(at);
    }
    at = at->nextInFocusChain();
  } while (at != first);
  return stops;
}

TEST_F(OnboardingWindowTest, TabFollowsTheScreenAndTheStepScrollsAsOneArea) {
  auto window = open();
  for (const Step step : {Step::accessibility, Step::tavo, Step::browser, Step::start}) {
    SCOPED_TRACE(static_cast<int>(step));
    stepRow(*window, step).click();
    const auto stops = tabStops(*window);
    // Finds the first footer button in Tab order. From there to the end of the list no control of
    // the page may follow, which fixes the order as sidebar, page, footer.
    const auto footer = std::find_if(stops.begin(), stops.end(), [&](QWidget* stop) {
      return stop == &namedChild<QPushButton>(*window, "backButton") ||
             stop == &namedChild<QPushButton>(*window, "nextButton") ||
             stop == &namedChild<QPushButton>(*window, "doneButton") ||
             stop == &namedChild<QPushButton>(*window, "editEntriesButton");
    });
    ASSERT_NE(footer, stops.end());
    for (auto at = footer; at != stops.end(); ++at) {
      EXPECT_FALSE(content(*window).isAncestorOf(*at))
          << "a control of the page after the footer: " << (*at)->metaObject()->className();
    }
    // A scroll area that takes focus would cost the user an extra Tab press without a control to
    // use.
    EXPECT_TRUE(std::none_of(stops.begin(), stops.end(), [](QWidget* stop) {
      return qobject_cast<QAbstractScrollArea*>(stop) != nullptr;
    })) << "a scroll area as a Tab stop";
    EXPECT_EQ(window->findChildren<QAbstractScrollArea*>().size(), 1);
  }
  stepRow(*window, Step::start).click();
  const auto stops = tabStops(*window);
  const auto tryField = std::find(stops.begin(), stops.end(),
                                  static_cast<QWidget*>(content(*window).findChild<QLineEdit*>()));
  const auto done =
      std::find(stops.begin(), stops.end(), &namedChild<QPushButton>(*window, "doneButton"));
  // Both positions come from the same list, so they can be compared. A field that isn't in the
  // list would be found at the end, and the comparison would fail.
  EXPECT_LT(tryField, done);
}

// Tab from the sidebar into a step scrolled down shows the control it reaches at the top.
TEST_F(OnboardingWindowTest, TabIntoAStepScrolledAwayScrollsToTheControlItReaches) {
  // Makes the page at least twice as high as the window. The control Tab reaches has to fit into
  // the view whole, so it can't be this oversized button but one placed apart from it.
  tavoViewHeight = 2 * OnboardingWindow::kHeight;
  auto window = open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  stepRow(*window, Step::tavo).click();
  auto* area = window->findChild<QScrollArea*>();
  // Scrolled to the bottom, the start of the page is out of view, so the test fails if focus moves
  // there without scrolling.
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  QWidget& lastRow = stepRow(*window, Step::start);
  // The last sidebar row is the stop just before the page, so a single Tab crosses over into it.
  lastRow.setFocus(Qt::MouseFocusReason);
  QTest::keyClick(&lastRow, Qt::Key_Tab);

  QWidget* reached = window->focusWidget();
  ASSERT_TRUE(content(*window).isAncestorOf(reached));
  // The rectangle is in the viewport's coordinates: a control scrolled off the top would have a
  // negative y and not be contained.
  const QRect where(reached->mapTo(area->viewport(), QPoint(0, 0)), reached->size());
  EXPECT_TRUE(area->viewport()->rect().contains(where))
      << "the control at " << where.y() << " in a view " << area->viewport()->height() << " high";
}

// Return from a control of the page goes on; the keyboard lands on the forward button of the
// next step, not on "Zurück", where the next Return would go back.
TEST_F(OnboardingWindowTest, ReturnFromTheStepsPageLeavesTheKeyboardOnTheForwardButton) {
  auto window = open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  stepRow(*window, Step::tavo).click();
  QAbstractButton* onPage = button(*window, QStringLiteral("Einwilligen und Schlüssel speichern"));
  ASSERT_NE(onPage, nullptr);
  // Focus is set as Tab would set it. The button is on the page that is about to be replaced, so
  // the window has to find a new place for the keyboard.
  onPage->setFocus(Qt::TabFocusReason);
  QTest::keyClick(onPage, Qt::Key_Return);
  // Return must not press the focused button, which would give consent; it moves on by one step,
  // from the assistant to the browser.
  ASSERT_EQ(window->flow().step(), Step::browser);
  EXPECT_EQ(window->focusWidget(), &namedChild<QPushButton>(*window, "nextButton"));
}

// The keyboard starts in the sidebar; Return goes on from there, and the focus ring goes
// along to the step on screen, so that Space does not take the user back.
TEST_F(OnboardingWindowTest, TheSidebarsFocusFollowsTheStepThatReturnOpens) {
  auto window = open();
  // The window isn't activated here. Its focusWidget still names the child that would have the
  // keyboard, and the simulated keys are sent straight to that widget.
  stepRow(*window, Step::accessibility).setFocus();
  for (const Step step : {Step::tavo, Step::browser, Step::start}) {
    SCOPED_TRACE(static_cast<int>(step));
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    ASSERT_EQ(window->flow().step(), step);
    EXPECT_EQ(window->focusWidget(), &stepRow(*window, step));
  }
  // Space presses the focused button. Had the focus stayed on an earlier row, this would jump back
  // to that step; on the current row it changes nothing.
  QTest::keyClick(window->focusWidget(), Qt::Key_Space);
  EXPECT_EQ(window->flow().step(), Step::start);

  auto& back = namedChild<QPushButton>(*window, "backButton");
  back.setFocus();
  // The same rule must not pull the focus to the sidebar when the step is changed from the footer.
  // The click goes from the last step to the browser step, where the back button is still visible.
  back.click();
  EXPECT_EQ(window->focusWidget(), &back) << "a footer button keeps the keyboard";
}

TEST_F(OnboardingWindowTest, TheLastStepNamesTheSampleGroupOnlyWhileItExists) {
  const QString hint = QStringLiteral(
      "In der Gruppe „Beispiele mit Platzhaltern“ findest du Einträge mit Datum, Abfrage und "
      "Cursorposition.");
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists);
    // Emptied in each round, because the fixture starts with the sample group in place. The window
    // is opened afterwards, so it sees the changed groups.
    groups.clear();
    if (exists) {
      groups.insert("Beispiele mit Platzhaltern");
    }
    auto window = open();
    stepRow(*window, Step::start).click();
    EXPECT_EQ(shows(*window, hint), exists);
  }
}

TEST_F(OnboardingWindowTest, TheLastStepOpensTheEditorAndFinishesWithReturn) {
  auto window = open();
  stepRow(*window, Step::start).click();
  auto* tryField = content(*window).findChild<QLineEdit*>();
  ASSERT_NE(tryField, nullptr);
  EXPECT_EQ(tryField->placeholderText(), QStringLiteral("Klick hier und drück das Tastenkürzel"));
  EXPECT_TRUE(shows(*window, QStringLiteral("Tastenkürzel: Strg+Leertaste")));
  EXPECT_TRUE(shows(*window, QStringLiteral("Beim Anmelden starten")));

  // Opening the editor must leave onboarding uncompleted, since the window is still open and the
  // user may go on with it.
  namedChild<QPushButton>(*window, "editEntriesButton").click();
  EXPECT_EQ(services.calls, std::vector<std::string>{"showEditor"});
  EXPECT_TRUE(window->isVisible()) << "the window stays open";
  EXPECT_FALSE(*services.settings.onboardingCompleted);

  // On the last step there is no forward button, so Return in the try field finishes: the setting
  // is stored and the window closes.
  QTest::keyClick(tryField, Qt::Key_Return);
  EXPECT_TRUE(*services.settings.onboardingCompleted);
  EXPECT_FALSE(window->isVisible());
}

// Like the other windows, it closes with Strg+W, and with Escape unless a field holds text
// being typed.
TEST_F(OnboardingWindowTest, StrgWAndEscapeCloseItButEscapeKeepsATypedText) {
  struct Case {
    const char* name;
    QKeyCombination key;
    const char* typed;
    bool closes;
  };
  // The four cases pair each key with an empty and a filled field. Text in the field makes a
  // difference for Escape alone; the other key closes in both.
  for (const Case& c : {Case{"Strg+W", Qt::ControlModifier | Qt::Key_W, "", true},
                        Case{"Escape", QKeyCombination(Qt::Key_Escape), "", true},
                        Case{"Strg+W, typed", Qt::ControlModifier | Qt::Key_W, "Hallo", true},
                        Case{"Escape, typed", QKeyCombination(Qt::Key_Escape), "Hallo", false}}) {
    SCOPED_TRACE(c.name);
    auto window = open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    stepRow(*window, Step::start).click();
    auto* tryField = content(*window).findChild<QLineEdit*>();
    ASSERT_NE(tryField, nullptr);
    tryField->setFocus(Qt::TabFocusReason);
    // An empty string types nothing, so the field stays empty but focused in the cases without
    // text.
    QTest::keyClicks(tryField, QString::fromUtf8(c.typed));
    QTest::keyClick(tryField, c.key.key(), c.key.keyboardModifiers());
    EXPECT_EQ(window->isVisible(), !c.closes);
  }
}

TEST_F(OnboardingWindowTest, ClosingOnAnyStepCompletesAndAReopenedWindowStartsAfresh) {
  auto window = open();
  // Sent to the window itself, with no field or button chosen by the test.
  QTest::keyClick(window.get(), Qt::Key_Return);
  EXPECT_EQ(window->flow().step(), Step::tavo) << "Return presses the next button";
  EXPECT_EQ(made_["tavo"], 1);
  window->close();
  EXPECT_TRUE(*services.settings.onboardingCompleted);

  // The same window object is shown again after its close. It has to begin at the first step,
  // because no resume step was stored.
  window->show();
  EXPECT_EQ(window->flow().step(), Step::accessibility);
  stepRow(*window, Step::tavo).click();
  // The count goes from 1 to 2 over both showings. A view kept from before could still show the
  // state it had when the window closed.
  EXPECT_EQ(made_["tavo"], 2) << "the embedded view is made afresh";
}

TEST_F(OnboardingWindowTest, WithoutATraySaysHowToReachTheMenu) {
  hasTray = false;
  auto window = open();
  EXPECT_TRUE(namedChild<QLabel>(*window, "noTrayHint").isVisibleTo(window.get()));
  EXPECT_TRUE(
      namedChild<QLabel>(*window, "noTrayHint").text().contains(QStringLiteral("Anwendungsmenü")));
}

// Records how the application is asked to appear, in order. Activation is left out of the record,
// so the lists hold nothing but the switches between regular and accessory.
class RecordingPolicy final : public ActivationPolicy {
 public:
  void setRegular() override { calls.push_back("regular"); }
  void setAccessory() override { calls.push_back("accessory"); }
  void activate() override {}
  std::vector<std::string> calls;
};

// The registry counts open windows and switches the application back to accessory when the last
// one closes. With two open the count falls from 2 to 1 without a switch, and closing the second
// brings exactly one.
TEST_F(OnboardingWindowTest, OpenedThroughTheRegistryItCountsOnceAndLeavesOtherWindowsCounted) {
  RecordingPolicy policy;
  AppWindows windows(policy, services.scheduler);
  windows.add("onboarding",
              [this] { return std::make_unique<OnboardingWindow>(windowServices(), views()); });
  windows.add("settings", [] { return std::make_unique<QWidget>(); });
  windows.showSettings();
  windows.showOnboarding();
  EXPECT_EQ(windows.openCount(), 2);
  // Opening the windows may already have been recorded, so the list is emptied to look at the
  // closing alone.
  policy.calls.clear();

  windows.window("onboarding")->close();
  EXPECT_EQ(windows.openCount(), 1);
  EXPECT_TRUE(policy.calls.empty()) << "the settings window keeps the application regular";
  windows.window("settings")->close();
  EXPECT_EQ(policy.calls, std::vector<std::string>{"accessory"});
}

}  // namespace
}  // namespace textorra::app

#include "OnboardingWindowTest.moc"
