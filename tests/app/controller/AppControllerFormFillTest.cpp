// The form-fill road in virtual time: from the shortcut to the form read, the panel with
// its proposals, the assistant's answer for the whole form, the fill through the clipboard
// and its summary, and the form hint of the picker.

#include <QLabel>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/AppIdentity.h"
#include "app/controller/AppController.h"
#include "app/main/ControllerUrlTarget.h"
#include "app/shell/UrlCommandDispatcher.h"
#include "tests/app/controller/ControllerFixture.h"

namespace textorra::app {
namespace {

using platform::AXElement;
using platform::RunningApplication;
using ::testing::ElementsAre;
using testing::formPanel;
using testing::kEditor;
using testing::panelButton;
using testing::Paste;
using testing::tick;
using testing::ticked;
using Outcome = TavoTransportOutcome;

const std::string kBusy = "Formular wird gerade ausgefüllt …";
const RunningApplication kOther{77, "org.example.Other", "Anderes", 7701};

// An entry titled as the field it fits, so that the keyword match proposes it.
Snippet fieldEntry(std::string id, std::string title, std::string value,
                   ProtectionLevel protection = {}) {
  return Snippet(
      std::move(id), std::move(title), {}, std::nullopt, std::nullopt, std::move(value),
      protection != ProtectionLevel::normal,
      protection == ProtectionLevel::keychain ? SnippetStorage::keychain : SnippetStorage::file);
}

// The assistant's answer for the form: `picks` maps field ids to entry ids, each trusted
// enough to be ticked.
Outcome formAnswer(const std::vector<std::pair<std::string, std::string>>& picks) {
  std::string answers;
  for (const auto& [field, snippet] : picks) {
    answers += (answers.empty() ? "" : ",") + std::string("\"") + field + R"(":{"choice":")" +
               snippet + R"(","probabilities":{")" + snippet + R"(":0.95},"confidence":0.95},")" +
               field + R"(_stored":{"noul":0.9})";
  }
  return Outcome{Outcome::Kind::response, 200, R"({"answers":{)" + answers + "}}", {}};
}

class AppControllerFormFillTest : public testing::ControllerFixture {
 protected:
  void SetUp() override {
    start({fieldEntry("name", "Name", "Erika Mustermann"),
           fieldEntry("iban", "IBAN", "DE02 1203", ProtectionLevel::masked),
           fieldEntry("ort", "Ort", "Berlin"),
           fieldEntry("pin", "PIN", "", ProtectionLevel::keychain),
           fieldEntry("kreis", "Kreis", "{{snippet:kreis}}"),
           fieldEntry("schleife", "Schleife", "{{snippet:schleife}}"),
           fieldEntry("kopie", "Kopie", "Kopie: {{zwischenablage}}")});
    pasteboard.userCopies("vom Nutzer");
  }

  // The form window "Anmeldung" of `app`, in front, with one text field per label; a field
  // holds text when its label is in `filled`.
  std::vector<AXElement> formWindow(const RunningApplication& app,
                                    const std::vector<std::string>& labels,
                                    const std::vector<std::string>& filled = {}) {
    workspace.setFrontmost(app);
    const AXElement root = accessibility.addApplication(app.processIdentifier);
    const AXElement window = accessibility.add(
        root, {{"AXRole", std::string("AXWindow")}, {"AXTitle", std::string("Anmeldung")}});
    accessibility.set(root, "AXFocusedWindow", window);
    lastWindow = window;
    std::vector<AXElement> fields;
    for (const std::string& label : labels) {
      const bool holdsText = std::find(filled.begin(), filled.end(), label) != filled.end();
      fields.push_back(
          accessibility.add(window, {{"AXRole", std::string("AXTextField")},
                                     {"AXTitle", label},
                                     {"AXNumberOfCharacters", holdsText ? 3.0 : 0.0}}));
    }
    return fields;
  }

  // Runs the background work and what it posts back, without moving virtual time: a
  // request in flight stays in flight.
  void runReady() {
    scheduler.runDue();
    while (executor.runAll() > 0) {
      scheduler.runDue();
    }
  }

  // Moves virtual time on by `seconds`, background work running at once.
  void runFor(double seconds) {
    for (double passed = 0; passed < seconds; passed += 0.01) {
      runReady();
      scheduler.advance(0.01);
    }
    runReady();
  }

  // The shortcut, and the form read until the panel shows.
  void openFormFill() {
    ASSERT_TRUE(hotkeys.press(platform::ShortcutName::fillForm.defaultShortcut));
    runReady();
    ASSERT_NE(formPanel(), nullptr) << (toasts.empty() ? "" : toasts.back());
  }

  // Ticks every row that has a proposal, as the user clicking its box.
  void tickAll(std::size_t rows) {
    for (std::size_t index = 0; index < rows; ++index) {
      QCheckBox* box = tick("f" + std::to_string(index));
      ASSERT_NE(box, nullptr);
      if (box->isEnabled() && !box->isChecked()) {
        box->click();
      }
    }
  }

  // Runs the fill in virtual time, step by step, until it is over; keyring values it waits
  // for arrive first.
  void finishFill() {
    runReady();
    for (int step = 0; step < 100 && controller->isFillingForm(); ++step) {
      runFor(0.1);
    }
    ASSERT_FALSE(controller->isFillingForm()) << "the fill did not end";
  }

  void pressFill() {
    QPushButton* fill = panelButton("fill");
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->isEnabled());
    fill->click();
  }

  AXElement lastWindow;
};

TEST_F(AppControllerFormFillTest, OnlyFieldsWhoseTextArrivedCountAndAreUsed) {
  const auto fields = formWindow(kEditor, {"Name", "IBAN", "Ort"});
  keys.readOnly = {fields[1]};
  openFormFill();
  ASSERT_NO_FATAL_FAILURE(tickAll(3));
  pressFill();
  EXPECT_EQ(formPanel(), nullptr) << "the panel goes before the fill";
  EXPECT_TRUE(controller->isFillingForm());
  runFor(0.5);
  EXPECT_EQ(uses("name"), 0) << "usage waits for the fill's outcome";

  finishFill();
  EXPECT_FALSE(controller->isFillingForm());
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"Erika Mustermann", false}, Paste{"DE02 1203", true},
                                       Paste{"Berlin", false}));
  EXPECT_THAT(toasts, ElementsAre("2 Felder ausgefüllt, 1 nicht erreichbar"));
  EXPECT_EQ(uses("name"), 1);
  EXPECT_EQ(uses("iban"), 0) << "its field kept its text: not filled";
  EXPECT_EQ(uses("ort"), 1);
  EXPECT_EQ(pasteboard.items().at(0).at(std::string(pasteboard::kPlainTextType)), "vom Nutzer");
}

TEST_F(AppControllerFormFillTest, TheSummaryNamesFilledUnreachableAndSkippedRows) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    std::vector<std::size_t> readOnly;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {"one field", {"Name"}, {}, "1 Feld ausgefüllt"},
      {"all of three", {"Name", "IBAN", "Ort"}, {}, "3 Felder ausgefüllt"},
      {"a keyring value missing",
       {"Name", "PIN"},
       {},
       "1 Feld ausgefüllt · 1 übersprungen: Wert für „PIN“ fehlt im Schlüsselbund"},
      {"unreachable and skipped",
       {"Name", "IBAN", "Ort", "Kreis", "Schleife"},
       {1},
       "2 Felder ausgefüllt, 1 nicht erreichbar · 2 übersprungen (Wert fehlt)"},
      {"every row fails",
       {"Kreis", "Schleife"},
       {},
       "0 Felder ausgefüllt · 2 übersprungen (Wert fehlt)"},
  };
  pid_t pid = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    const RunningApplication app{++pid, "org.example.Form", "Formular",
                                 static_cast<std::uint64_t>(pid) * 100};
    const auto fields = formWindow(app, c.labels);
    keys.readOnly.clear();
    for (const std::size_t index : c.readOnly) {
      keys.readOnly.push_back(fields[index]);
    }
    openFormFill();
    ASSERT_NO_FATAL_FAILURE(tickAll(c.labels.size()));
    pressFill();
    finishFill();
    EXPECT_THAT(toasts, ElementsAre(c.summary));
  }
}

TEST_F(AppControllerFormFillTest, AFillStoppedHalfWayCountsTheRestAsNotReached) {
  formWindow(kEditor, {"Name", "IBAN", "Ort"});
  openFormFill();
  ASSERT_NO_FATAL_FAILURE(tickAll(3));
  // The user switches to another window after the first field.
  keys.afterPaste = [this](std::size_t paste) {
    if (paste == 0) {
      workspace.setFrontmost(kOther);
    }
  };
  pressFill();
  finishFill();
  EXPECT_EQ(keys.pastes.size(), 1u) << "nothing is pasted into the other window";
  EXPECT_THAT(toasts, ElementsAre("1 Feld ausgefüllt, 2 nicht erreichbar"));
  EXPECT_EQ(uses("name"), 1);
  EXPECT_EQ(uses("iban"), 0);
  EXPECT_EQ(uses("ort"), 0);
  EXPECT_EQ(pasteboard.items().at(0).at(std::string(pasteboard::kPlainTextType)), "vom Nutzer");
}

TEST_F(AppControllerFormFillTest, APickerPasteStillWaitingGivesTheUsersClipboardBackFirst) {
  formWindow(kEditor, {"Kopie", "Name"});
  controller->togglePanel();
  context.deliver({std::nullopt, std::nullopt});
  for (const RankedSnippet& row : controller->panelModel().items()) {
    if (row.id() == "ort") {
      controller->choose(row.snippet());
    }
  }
  runFor(0.1);
  ASSERT_THAT(keys.pastes, ElementsAre(Paste{"Berlin", false}));
  // The picker's paste gives the clipboard back only 0.6 s after pasting.
  openFormFill();
  ASSERT_NO_FATAL_FAILURE(tickAll(2));
  pressFill();
  finishFill();
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"Berlin", false}, Paste{"Kopie: vom Nutzer", false},
                                       Paste{"Erika Mustermann", false}));
  EXPECT_THAT(toasts, ElementsAre("2 Felder ausgefüllt"));
  EXPECT_EQ(pasteboard.items().at(0).at(std::string(pasteboard::kPlainTextType)), "vom Nutzer");
}

// A password copied from a password manager stays unrecorded when a field's entry takes
// the clipboard, as it does in the picker.
TEST_F(AppControllerFormFillTest, AConcealedClipboardTakenByARowIsPastedConcealed) {
  const std::vector<PasteboardItem> password = {
      {{std::string(pasteboard::kPlainTextType), "pw-1234"},
       {std::string(pasteboard::kConcealedType), ""}}};
  pasteboard.userCopiesItems(password);
  formWindow(kEditor, {"Kopie", "Name"});
  openFormFill();
  ASSERT_NO_FATAL_FAILURE(tickAll(2));
  pressFill();
  finishFill();
  EXPECT_THAT(keys.pastes,
              ElementsAre(Paste{"Kopie: pw-1234", true}, Paste{"Erika Mustermann", false}));
  EXPECT_EQ(pasteboard.items(), password) << "the user's item goes back with its marker";

  keys.pastes.clear();
  pasteboard.userCopies("Notiz");
  openFormFill();
  ASSERT_NO_FATAL_FAILURE(tickAll(2));
  pressFill();
  finishFill();
  EXPECT_THAT(keys.pastes,
              ElementsAre(Paste{"Kopie: Notiz", false}, Paste{"Erika Mustermann", false}));
}

// The keyring's values are read away from the main thread, which serves the clipboard while
// a paste runs, and each once per form fill however often the rows change.
TEST_F(AppControllerFormFillTest, KeyringValuesAreReadInTheBackgroundOncePerFormFill) {
  keychain.items[{std::string(snippetKeychainService()), "pin"}] = "4711";
  const auto pinReads = [this] {
    return countingKeychain.readsOf(snippetKeychainService(), "pin");
  };
  formWindow(kEditor, {"PIN", "Name"});
  openFormFill();
  QCheckBox* pin = tick("f0");
  ASSERT_NE(pin, nullptr);
  pin->click();
  EXPECT_EQ(pinReads(), 0) << "not read on the main thread";
  EXPECT_TRUE(panelButton("fill")->isEnabled()) << "the row waits without a message";
  // Filling before the value is here starts the fill once it has arrived.
  pressFill();
  EXPECT_NE(formPanel(), nullptr);
  EXPECT_FALSE(controller->isFillingForm());
  runReady();
  EXPECT_EQ(pinReads(), 1);
  EXPECT_EQ(formPanel(), nullptr);
  finishFill();
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"4711", true}));
  EXPECT_THAT(toasts, ElementsAre("1 Feld ausgefüllt"));

  // A new form fill reads again, once, whatever the user ticks meanwhile.
  toasts.clear();
  keys.pastes.clear();
  openFormFill();
  for (int round = 0; round < 3; ++round) {
    ASSERT_NO_FATAL_FAILURE(tickAll(2));
    runReady();
    tick("f0")->click();
    tick("f1")->click();
    runReady();
  }
  ASSERT_NO_FATAL_FAILURE(tickAll(2));
  runReady();
  EXPECT_EQ(pinReads(), 2);
  pressFill();
  finishFill();
  EXPECT_EQ(pinReads(), 2) << "the fill took the value read for the panel";
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"4711", true}, Paste{"Erika Mustermann", false}));
}

TEST_F(AppControllerFormFillTest, WhileAFillRunsEveryRoadToThePickerOrAFormOnlySaysSo) {
  formWindow(kEditor, {"Name", "IBAN", "Ort"});
  openFormFill();
  ASSERT_NO_FATAL_FAILURE(tickAll(3));
  pressFill();
  runFor(0.6);
  ASSERT_EQ(keys.pastes.size(), 1u) << "half-way";

  ControllerUrlTarget target(*controller, scheduler,
                             [this](const std::string& message) { toasts.push_back(message); });
  UrlCommandDispatcher urls(target);
  const auto accessibilityWrites = accessibility.writes().size();
  ASSERT_TRUE(hotkeys.press(platform::ShortcutName::fillForm.defaultShortcut));
  ASSERT_TRUE(hotkeys.press(platform::ShortcutName::openPanel.defaultShortcut));
  controller->openFormFill();
  urls.dispatch({"textorra://open?query=Name", "textorra://choose?n=1", "textorra://fill"});
  runReady();
  EXPECT_THAT(toasts, ElementsAre(kBusy, kBusy, kBusy, kBusy, kBusy, kBusy));
  EXPECT_TRUE(context.reads.empty()) << "no field was read for a picker";
  EXPECT_FALSE(controller->isPanelVisible());
  EXPECT_EQ(formPanel(), nullptr);
  EXPECT_EQ(accessibility.writes().size(), accessibilityWrites) << "no form was read or touched";

  toasts.clear();
  finishFill();
  EXPECT_THAT(toasts, ElementsAre("3 Felder ausgefüllt")) << "the fill went on undisturbed";
  EXPECT_EQ(keys.pastes.size(), 3u);
  openFormFill();
  EXPECT_NE(formPanel(), nullptr) << "after the fill, form filling starts again";
}

TEST_F(AppControllerFormFillTest, TheAssistantsAnswerTicksTheRowsOfItsOwnFormOnly) {
  allowAssistant();
  formWindow(kEditor, {"Feld eins", "Feld zwei", "Feld drei"});
  openFormFill();
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0]->request.timeoutSeconds, 8.0);
  EXPECT_FALSE(ticked("f0")) << "no keyword proposal here";

  // The shortcut again reads the form again; the first request is cancelled.
  openFormFill();
  ASSERT_EQ(transport.sent.size(), 2u);
  EXPECT_TRUE(transport.sent[0]->cancelled);
  // The old transfer answers anyway, as a platform ignoring the cancel would.
  transport.sent[0]->cancelled = false;
  transport.complete(0, formAnswer({{"f0", "name"}, {"f1", "iban"}, {"f2", "ort"}}));
  runReady();
  EXPECT_FALSE(ticked("f0")) << "the old form's answer changes nothing";

  scheduler.advance(7.9);
  transport.complete(1, formAnswer({{"f0", "name"}, {"f2", "ort"}}));
  runReady();
  EXPECT_TRUE(ticked("f0"));
  EXPECT_FALSE(ticked("f1"));
  EXPECT_TRUE(ticked("f2"));

  pressFill();
  finishFill();
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"Erika Mustermann", false}, Paste{"Berlin", false}));
  EXPECT_THAT(toasts, ElementsAre("2 Felder ausgefüllt"));
  EXPECT_EQ(controller->lastFormContext()->fields.size(), 3u);
}

TEST_F(AppControllerFormFillTest, AnAnswerAfterCancelOrWithoutKeyChangesNothing) {
  allowAssistant();
  formWindow(kEditor, {"Feld eins", "Feld zwei"});
  openFormFill();
  ASSERT_EQ(transport.sent.size(), 1u);
  QPushButton* cancel = panelButton("cancel");
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_EQ(formPanel(), nullptr);
  EXPECT_TRUE(transport.sent[0]->cancelled) << "the request ends with the panel";
  transport.sent[0]->cancelled = false;
  transport.complete(0, formAnswer({{"f0", "name"}}));
  settle();
  EXPECT_EQ(formPanel(), nullptr);
  EXPECT_TRUE(toasts.empty());

  keychain.items.clear();
  openFormFill();
  EXPECT_EQ(transport.sent.size(), 1u) << "without a key nothing is sent";
  auto* subtitle = formPanel()->findChild<QLabel*>(QStringLiteral("subtitle"));
  ASSERT_NE(subtitle, nullptr);
  EXPECT_THAT(subtitle->text().toStdString(),
              ::testing::EndsWith("Ohne Tavo: Kein TypeSafe-API-Key hinterlegt"));
}

// The keyring is asked for the key only when the form would be sent.
TEST_F(AppControllerFormFillTest, TheKeyIsReadOnlyWhenTheGateLetsTheFormGo) {
  allowAssistant();
  formWindow(kOther, {"Feld eins", "Feld zwei"});
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int keyReads;
  };
  const std::vector<Case> cases = {
      {"switched off", [this] { controller->settings().tavoEnabled.set(false); }, 0},
      {"no consent", [this] { controller->settings().tavoConsentDate.set(std::nullopt); }, 0},
      {"allowed", [] {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->settings().tavoEnabled.set(true);
    controller->settings().tavoConsentDate.set(1000.0);
    countingKeychain.reads.clear();
    c.arrange();
    openFormFill();
    runReady();
    EXPECT_EQ(apiKeyReads(), c.keyReads);
  }
  EXPECT_EQ(transport.sent.size(), 1u);
}

TEST_F(AppControllerFormFillTest, TheFormHintLooksForTwoEmptyFieldsAfterAShortPause) {
  struct Case {
    const char* name;
    std::vector<std::string> filled;
    bool hint;
  };
  const std::vector<Case> cases = {
      {"two empty fields", {"Ort"}, true},
      {"one empty field", {"Name", "Ort"}, false},
  };
  pid_t pid = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunningApplication app{++pid, "org.example.Form", "Formular",
                                 static_cast<std::uint64_t>(pid) * 100};
    formWindow(app, {"Name", "IBAN", "Ort"}, c.filled);
    // The assistant plays no part in it.
    controller->settings().tavoEnabled.set(false);
    controller->togglePanel();
    context.deliver({std::nullopt, std::nullopt});
    runFor(0.07);
    EXPECT_FALSE(controller->panelModel().canFillForm()) << "not before 80 ms";
    runFor(0.02);
    EXPECT_EQ(controller->panelModel().canFillForm(), c.hint);
    controller->closePanel();
  }
}

TEST_F(AppControllerFormFillTest, FormFillingClosesThePickerAndASecondShortcutReadsAgain) {
  formWindow(kEditor, {"Name", "IBAN"});
  controller->togglePanel();
  context.deliver({std::nullopt, std::nullopt});
  ASSERT_TRUE(controller->isPanelVisible());
  openFormFill();
  EXPECT_FALSE(controller->isPanelVisible());
  QWidget* first = formPanel();

  // The form grows a field; the shortcut again shows the form as it is now.
  accessibility.add(lastWindow, {{"AXRole", std::string("AXTextField")},
                                 {"AXTitle", std::string("Ort")},
                                 {"AXNumberOfCharacters", 0.0}});
  openFormFill();
  EXPECT_NE(formPanel(), first);
  EXPECT_FALSE(first->isVisible()) << "the first panel is ordered out";
  EXPECT_NE(tick("f2"), nullptr) << "the new panel has the new field";
  ASSERT_TRUE(controller->lastFormContext());
  EXPECT_EQ(controller->lastFormContext()->fields.size(), 3u);
  EXPECT_TRUE(toasts.empty());
}

TEST_F(AppControllerFormFillTest, TheFormRoadSaysWhyItStops) {
  struct Case {
    const char* name;
    std::function<void(const RunningApplication&)> arrange;
    std::string toast;
  };
  const std::vector<Case> cases = {
      {"no trust", [this](const auto&) { accessibility.setTrusted(false); },
       "Formular füllen braucht die Bedienungshilfen (Einstellungen → Allgemein)"},
      {"excluded",
       [this](const RunningApplication& app) {
         controller->settings().excludedBundleIDs.set({*app.bundleIdentifier});
       },
       "„Formular“ ist ausgeschlossen (Einstellungen → Datenschutz)"},
      {"no window", [](const auto&) {}, "Kein Fenster mit Formular gefunden"},
      {"no fields", [this](const RunningApplication& app) { formWindow(app, {}); },
       "Keine ausfüllbaren Felder in „Formular“ gefunden"},
      // The workspace names the application the user was in before our window.
      {"our window in front",
       [this](const RunningApplication& app) {
         formWindow(app, {"Name", "IBAN"});
         ownFields.windowShown = true;
       },
       "Kein Fenster mit Formular gefunden"},
  };
  pid_t pid = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    const RunningApplication app{++pid, "org.example.Form", "Formular",
                                 static_cast<std::uint64_t>(pid) * 100};
    workspace.setFrontmost(app);
    accessibility.setTrusted(true);
    controller->settings().excludedBundleIDs.set({});
    ownFields.windowShown = false;
    c.arrange(app);
    controller->openFormFill();
    settle();
    EXPECT_THAT(toasts, ElementsAre(c.toast));
    EXPECT_EQ(formPanel(), nullptr);
    EXPECT_FALSE(controller->isFillingForm());
  }
}

TEST_F(AppControllerFormFillTest, TrustGivenAfterTheStartAsksForARestart) {
  accessibility.setTrusted(false);
  start({});
  accessibility.setTrusted(true);
  formWindow(kEditor, {"Name", "IBAN"});
  controller->openFormFill();
  settle();
  EXPECT_THAT(toasts, ElementsAre("Starte Textorra einmal neu, dann klappt Formular füllen"));
  EXPECT_EQ(formPanel(), nullptr);
}

}  // namespace
}  // namespace textorra::app
