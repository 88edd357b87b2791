// The assistant's task of the picker session: the gate, the key read off the main thread,
// the request and where its answer goes.

#include <QTest>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controller/AppController.h"
#include "core/store/KeychainStore.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/input/fake/FakeHotkeyRegistrar.h"
#include "platform/input/fake/FakeKeyStrokePoster.h"
#include "platform/screens/fake/FakeScreens.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "tests/app/controller/ControllerFakes.h"
#include "tests/core/assistant/FakeTavoTransport.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

using platform::RunningApplication;
using Outcome = TavoTransportOutcome;

const RunningApplication kEditor{42, "org.example.Editor", "Editor", 4201};
// Picks "iban" with confidence enough to preselect it.
constexpr const char* kPicksIban =
    R"({"answers":{"best":{"type":"choice","choice":"iban","probabilities":{"iban":0.95},)"
    R"("confidence":0.95},"wants_stored":{"type":"noul","noul":0.9}}})";

Outcome ok(std::string body) {
  return Outcome{Outcome::Kind::response, 200, std::move(body), {}};
}

Snippet entry(std::string id, std::string value) {
  return Snippet(id, "Titel " + id, {}, std::nullopt, std::nullopt, std::move(value), false,
                 SnippetStorage::file);
}

InsertionContext field(std::string label) {
  InsertionContext context;
  context.appName = "Editor";
  context.bundleID = "org.example.Editor";
  context.fieldLabel = std::move(label);
  return context;
}

class AppControllerTavoTest : public ::testing::Test {
 protected:
  // Form reads and key reads still waiting end first: a task left suspended holds its
  // memory.
  void TearDown() override {
    for (int round = 0; round < 100 && (executor.runAll() > 0 || scheduler.runUntilIdle() > 0);
         ++round) {
    }
  }

  void SetUp() override {
    controller.reset();
    std::ofstream(folder / "snippets.json")
        << SnippetDocument{{}, {entry("name", "Erika"), entry("iban", "DE02 1203")}}.encoded();
    screens.all = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}};
    workspace.setFrontmost(kEditor);
    controller = std::make_unique<AppController>(
        AppControllerServices{folder / "snippets.json",
                              folder / "usage.json",
                              keychain,
                              watcher,
                              scheduler,
                              clock,
                              random,
                              defaults,
                              pasteboard,
                              keys,
                              hotkeys,
                              workspace,
                              screens,
                              accessibility,
                              browsers,
                              context,
                              windows,
                              [this](const std::string& message) { toasts.push_back(message); },
                              transport,
                              executor});
  }

  void allowAssistant() {
    keychain.items[{KeychainStore::apiKey.service, KeychainStore::apiKey.account}] = "sk-test";
    controller->settings().tavoConsentDate.set(1000.0);
  }

  // Opens the picker on `fieldContext` and lets the key read run.
  void openWith(std::optional<InsertionContext> fieldContext) {
    controller->togglePanel();
    // An excluded application is never read.
    if (!context.pending.empty()) {
      context.deliver({std::move(fieldContext), std::nullopt});
    }
    executor.runAll();
    scheduler.runDue();
  }

  TavoStatus::Kind status() { return controller->panelModel().tavoStatus().kind(); }
  std::string selectedID() {
    const auto selected = controller->panelModel().selectedSnippet();
    return selected ? selected->id : "";
  }

  testing::TempFolder folder;
  testing::FakeKeychainBackend keychain;
  testing::FakeFileWatcher watcher;
  testing::ManualScheduler scheduler;
  testing::ManualClock clock{scheduler, 800'000'000};
  testing::CountingRandomSource random;
  testing::FakeDefaultsStore defaults;
  testing::FakePasteboard pasteboard;
  platform::FakeKeyStrokePoster keys;
  platform::FakeHotkeyRegistrar hotkeys;
  platform::FakeWorkspace workspace;
  platform::FakeScreens screens;
  platform::FakeAccessibility accessibility;
  testing::NoBrowsers browsers;
  testing::FakeContextSource context;
  testing::RecordingActivationPolicy policy;
  AppWindows windows{policy, scheduler};
  std::vector<std::string> toasts;
  testing::FakeTavoTransport transport;
  testing::ManualExecutor executor;
  std::unique_ptr<AppController> controller;
};

TEST_F(AppControllerTavoTest, EverySkipReasonReachesTheStatusAndNothingIsSent) {
  struct Case {
    const char* name;
    bool key;
    bool consent;
    bool enabled;
    std::vector<std::string> excluded;
    std::optional<InsertionContext> field;
    TavoSkipReason reason;
  };
  InsertionContext password = field("Passwort");
  password.isSecureField = true;
  const std::vector<Case> cases = {
      {"switched off", true, true, false, {}, field("Name"), TavoSkipReason::disabled},
      {"no key", false, true, true, {}, field("Name"), TavoSkipReason::noAPIKey},
      {"no consent", true, false, true, {}, field("Name"), TavoSkipReason::noConsent},
      {"password field", true, true, true, {}, password, TavoSkipReason::secureField},
      {"excluded",
       true,
       true,
       true,
       {"org.example.Editor"},
       field("Name"),
       TavoSkipReason::excludedApp},
      {"field unread", true, true, true, {}, std::nullopt, TavoSkipReason::noContext},
  };
  for (const Case& c : cases) {
    keychain.items.clear();
    if (c.key) {
      keychain.items[{KeychainStore::apiKey.service, KeychainStore::apiKey.account}] = "sk";
    }
    controller->settings().tavoConsentDate.set(c.consent ? std::optional<double>(1000.0)
                                                         : std::nullopt);
    controller->settings().tavoEnabled.set(c.enabled);
    controller->settings().excludedBundleIDs.set(c.excluded);
    openWith(c.field);
    EXPECT_EQ(controller->panelModel().tavoStatus(), TavoStatus::skipped(c.reason)) << c.name;
    controller->closePanel();
  }
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(AppControllerTavoTest, TheAnswerPreselectsAndNamesTheLastContext) {
  allowAssistant();
  openWith(field("IBAN"));
  ASSERT_EQ(transport.sent.size(), 1u) << "sent once the page host is known";
  EXPECT_EQ(transport.sent[0]->request.timeoutSeconds, 2.0);
  EXPECT_NE(transport.sent[0]->request.body.find("iban"), std::string::npos);
  ASSERT_TRUE(controller->lastContext());
  EXPECT_EQ(controller->lastContext()->fieldLabel, "IBAN");
  EXPECT_EQ(controller->lastContext()->urlHost, std::nullopt) << "no browser, no host";
  EXPECT_EQ(status(), TavoStatus::Kind::loading);

  transport.complete(0, ok(kPicksIban));
  scheduler.runDue();
  EXPECT_EQ(status(), TavoStatus::Kind::done);
  EXPECT_EQ(selectedID(), "iban");
}

TEST_F(AppControllerTavoTest, AnAnswerAfterTheUserMovedKeepsTheSelection) {
  allowAssistant();
  openWith(field("IBAN"));
  const std::string before = selectedID();
  controller->panelModel().moveSelection(0);
  transport.complete(0, ok(kPicksIban));
  scheduler.runDue();
  EXPECT_EQ(status(), TavoStatus::Kind::done) << "status and badges still update";
  EXPECT_EQ(selectedID(), before);
}

TEST_F(AppControllerTavoTest, ClosingCancelsTheRequestAndALateAnswerMissesTheNextSession) {
  allowAssistant();
  openWith(field("IBAN"));
  ASSERT_EQ(transport.sent.size(), 1u);
  controller->closePanel();
  EXPECT_TRUE(transport.sent[0]->cancelled) << "the transfer stops with the picker";

  openWith(field("Name"));
  ASSERT_EQ(transport.sent.size(), 2u) << "the new session asks on its own";
  // The old transfer answers anyway, as a platform ignoring the cancel would.
  transport.sent[0]->cancelled = false;
  transport.complete(0, ok(kPicksIban));
  scheduler.runDue();
  EXPECT_EQ(status(), TavoStatus::Kind::loading) << "the old answer changes nothing";

  transport.complete(1, Outcome{Outcome::Kind::response, 401, {}, {}});
  scheduler.runDue();
  EXPECT_EQ(controller->panelModel().tavoStatus(), TavoStatus::failed(TavoError::unauthorized()));
}

TEST_F(AppControllerTavoTest, ClosingBeforeTheKeyIsReadSendsNothing) {
  allowAssistant();
  controller->togglePanel();
  context.deliver({field("IBAN"), std::nullopt});
  controller->closePanel();
  executor.runAll();
  scheduler.runDue();
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_NE(status(), TavoStatus::Kind::skipped) << "nothing reaches the closed picker";
}

TEST_F(AppControllerTavoTest, NoAnswerWithinTwoSecondsFailsWithATimeout) {
  allowAssistant();
  openWith(field("IBAN"));
  scheduler.advance(1.9);
  EXPECT_EQ(status(), TavoStatus::Kind::loading);
  scheduler.advance(0.2);
  EXPECT_EQ(controller->panelModel().tavoStatus(), TavoStatus::failed(TavoError::timeout()));
}

// A form window of the editor with the given field labels.
void formWindow(platform::FakeAccessibility& ax, const std::vector<std::string>& labels) {
  const platform::AXElement app = ax.addApplication(kEditor.processIdentifier);
  const platform::AXElement window =
      ax.add(app, {{"AXRole", std::string("AXWindow")}, {"AXTitle", std::string("Anmeldung")}});
  ax.set(app, "AXFocusedWindow", window);
  for (const std::string& label : labels) {
    ax.add(window, {{"AXRole", std::string("AXTextField")},
                    {"AXTitle", label},
                    {"AXNumberOfCharacters", 0.0}});
  }
}

TEST_F(AppControllerTavoTest, TheFormRoadSaysWhyItStops) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string toast;
  };
  const std::vector<Case> cases = {
      {"no trust", [this] { accessibility.setTrusted(false); },
       "Formular füllen braucht die Bedienungshilfen (Einstellungen → Allgemein)"},
      {"excluded", [this] { controller->settings().excludedBundleIDs.set({"org.example.Editor"}); },
       "„Editor“ ist ausgeschlossen (Einstellungen → Datenschutz)"},
      {"no window", [] {}, "Kein Fenster mit Formular gefunden"},
      {"no fields", [this] { formWindow(accessibility, {}); },
       "Keine ausfüllbaren Felder in „Editor“ gefunden"},
  };
  for (const Case& c : cases) {
    accessibility.setTrusted(true);
    SetUp();
    controller->settings().excludedBundleIDs.set({});
    c.arrange();
    controller->openFormFill();
    while (executor.runAll() > 0 || scheduler.runUntilIdle() > 0) {
    }
    ASSERT_EQ(toasts.size(), 1u) << c.name;
    EXPECT_EQ(toasts[0], c.toast) << c.name;
    toasts.clear();
    EXPECT_FALSE(controller->isFillingForm()) << c.name;
  }
}

TEST_F(AppControllerTavoTest, TrustGivenAfterTheStartAsksForARestart) {
  accessibility.setTrusted(false);
  SetUp();
  accessibility.setTrusted(true);
  controller->openFormFill();
  EXPECT_EQ(toasts,
            std::vector<std::string>{"Starte Textorra einmal neu, dann klappt Formular füllen"});
}

}  // namespace
}  // namespace textorra::app
