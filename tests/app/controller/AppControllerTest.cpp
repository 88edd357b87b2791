/*
 * Runs the controller with its picker window against fake keys, clipboard, keyring and
 * accessibility, and checks what is pasted, what stays on the clipboard and which notice the user
 * gets. A test starts the controller with entries, toggles the picker, delivers the field read and
 * chooses a row. Keyring work waits on the executor and its results on the scheduler, so a test
 * has to run both, in that order, before an effect shows; holding one back plays a slow or silent
 * partner. Tests that loop over cases reuse the fakes, which keep their state until a case clears
 * it.
 */
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/AppIdentity.h"
#include "app/controller/AppController.h"
#include "app/main/ControllerUrlTarget.h"
#include "app/shell/UrlCommandDispatcher.h"
#include "tests/app/controller/ControllerFixture.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

// The picker's window, found as a user's tools would find it.
platform::KeyPanel& pickerWindow() {
  return textorra::testing::windowHolding<platform::KeyPanel>("pickerPanel");
}

using platform::RunningApplication;
using ::testing::ElementsAre;
using testing::entry;
using testing::kEditor;
using testing::Paste;

const RunningApplication kKeePass{77, "org.keepassxc.KeePassXC", "KeePassXC", 7701};
const std::string kPlain(pasteboard::kPlainTextType);
const std::string kConcealed(pasteboard::kConcealedType);
// The short notice is for cases a restart would not cure: no target, or no trust now. The long one
// is for trust granted only after launch, where a restart is what is needed.
constexpr std::string_view kShortNotice = "In der Zwischenablage – mit Strg+V einfügen";
constexpr std::string_view kRestartNotice =
    "In der Zwischenablage – mit Strg+V einfügen. Starte Textorra einmal neu (Symbol im "
    "Systembereich), dann fügt es direkt ein.";

class AppControllerTest : public testing::ControllerFixture {
 protected:
  // Puts the value into the fake keyring under the entry's ID. The entry itself is started with an
  // empty text, so what gets pasted can only come from here.
  void setSecret(const std::string& id, const std::string& value) {
    keychain.items[{std::string(snippetKeychainService()), id}] = value;
  }

  // Opens the picker with a read that found `fieldContext`.
  void openWith(std::optional<InsertionContext> fieldContext = std::nullopt,
                std::optional<Rect> anchor = std::nullopt) {
    // Call it with the picker closed, since it toggles, and with an application that is read: an
    // excluded one leaves no read to deliver.
    controller->togglePanel();
    context.deliver({std::move(fieldContext), anchor});
  }

  // Goes through the rows the picker shows, so an entry that is filtered out cannot be chosen. It
  // returns right after the choice rather than iterate on over rows that the choice may have
  // changed. FAIL leaves only this helper; the calling test runs on.
  void chooseByID(const std::string& id) {
    for (const RankedSnippet& row : controller->panelModel().items()) {
      if (row.id() == id) {
        controller->choose(row.snippet());
        return;
      }
    }
    FAIL() << "no row " << id;
  }

  // A picker window that does not exist counts as not shown.
  bool panelShown() { return controller->panel() && controller->panel()->isVisible(); }

  // The keyring answers the questions waiting for it (on its own executor) and the
  // answers reach the main thread.
  void keyringAnswers() {
    // One answer can lead to the next question, so the rounds go on until the executor has nothing
    // left to run. The limit of ten keeps a question that repeats itself from hanging the test.
    for (int round = 0; round < 10 && executor.runAll() > 0; ++round) {
      scheduler.runDue();
    }
  }
};

TEST_F(AppControllerTest, TheShortcutOpensAfterTheReadClosesAndReopensWithANewSession) {
  // Launched without trust and trusted before the shortcut: the granted state checked below can
  // only come from a second look at opening time.
  accessibility.setTrusted(false);
  start({entry("iban", "DE02 1203"), entry("name", "Erika")});
  accessibility.setTrusted(true);
  ASSERT_TRUE(hotkeys.press({platform::VirtualKey::space, platform::ModifierFlag::control}));
  ASSERT_THAT(context.reads, ElementsAre(kEditor));
  EXPECT_FALSE(panelShown()) << "nothing shows before the field is read";
  bool sessionOpen = false;
  // Records the state at the moment the waiter runs. A waiter called before the session opens
  // would store false and fail the later check.
  controller->whenOpened([&] { sessionOpen = controller->panelModel().isOpen(); });
  EXPECT_FALSE(sessionOpen);
  EXPECT_TRUE(controller->permissions().accessibilityGranted()) << "trust read again";

  InsertionContext field;
  field.appName = "Editor";
  field.bundleID = "org.example.Editor";
  field.fieldLabel = "Name";
  context.deliver({field, Rect{100, 100, 200, 24}});
  EXPECT_TRUE(panelShown());
  EXPECT_TRUE(sessionOpen) << "waiters go on in the opened session";
  EXPECT_EQ(controller->lastContext(), field);
  EXPECT_EQ(controller->targetApp(), kEditor);
  // The file lists "iban" first, so "name" in front shows that the field's label took part in the
  // ranking.
  EXPECT_EQ(controller->panelModel().items().front().id(), "name") << "ranked for the field";
  const auto first = controller->panelModel().sessionID();

  controller->togglePanel();
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(controller->panelModel().isOpen());

  // This read finds no field. The last context has to become empty and not keep the one from the
  // first session.
  openWith();
  EXPECT_TRUE(panelShown());
  EXPECT_NE(controller->panelModel().sessionID(), first);
  EXPECT_EQ(controller->lastContext(), std::nullopt);
}

TEST_F(AppControllerTest, ClosingWhileTheFieldIsReadDropsTheOpening) {
  start({entry("a", "A")});
  controller->togglePanel();
  // Asking again while the read is under way joins the opening already started, hence a single
  // read.
  controller->openPanel();
  EXPECT_EQ(context.reads.size(), 1u) << "one read per opening";
  int waiters = 0;
  controller->whenOpened([&] { ++waiters; });
  controller->togglePanel();
  EXPECT_EQ(waiters, 1) << "a dropped opening lets its waiters go on";
  // The read still completes after the opening was dropped. Its result must not show the picker,
  // and must not be kept as the last context either.
  context.deliver({InsertionContext{}, std::nullopt});
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(controller->panelModel().isOpen());
  EXPECT_EQ(controller->lastContext(), std::nullopt);
}

TEST_F(AppControllerTest, APickerOpenedWhileTheFileLoadsWaitsForItsEntries) {
  startLoading({entry("iban", "DE02 1203"), entry("name", "Erika")});
  EXPECT_TRUE(controller->store().snippets().empty()) << "the load is held on the executor";
  // Opening needs both the field read and the entries. The read is delivered here, so the load is
  // all that is still missing.
  openWith();
  int waiters = 0;
  controller->whenOpened([&] { ++waiters; });
  EXPECT_FALSE(panelShown()) << "no empty picker";
  EXPECT_FALSE(controller->panelModel().isOpen());
  EXPECT_EQ(waiters, 0) << "commands for the opened picker wait too";

  finishLoading();
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(controller->panelModel().items().size(), 2u);
  EXPECT_EQ(waiters, 1);
  controller->closePanel();

  // Shut again before the entries were in: nothing shows once they come.
  startLoading({entry("a", "A")});
  openWith();
  controller->togglePanel();
  finishLoading();
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(controller->panelModel().isOpen());
}

TEST_F(AppControllerTest, UrlCommandsOfTheStartGoOnOnceTheEntriesAreIn) {
  startLoading({entry("gruss", "Hallo"), entry("name", "Erika")});
  ControllerUrlTarget target(*controller, scheduler,
                             [this](const std::string& message) { toasts.push_back(message); });
  UrlCommandDispatcher urls(target);
  // The query matches the title "Titel name" and leaves that entry as the first row. Were the
  // choice to run before the query took effect, n=1 could hit "gruss", the first entry in the
  // file, and paste "Hallo".
  urls.dispatch({"textorra://open?query=Titel%20name", "textorra://choose?n=1"});
  // The read is in but the load is not, so neither command may have had an effect yet.
  context.deliver({std::nullopt, std::nullopt});
  scheduler.runDue();
  EXPECT_FALSE(panelShown());
  finishLoading();
  scheduler.advance(2);
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"Erika", false}));
}

TEST_F(AppControllerTest, AnExcludedApplicationIsNotReadAndGetsOnlyItsName) {
  start({entry("a", "A")});
  // The test sets no exclusion of its own; the application has to be on the list the controller
  // starts with.
  workspace.setFrontmost(kKeePass);
  // The second screen covers x from 1920 to 3840, and the mouse at 2500 is on it. With no field
  // read there is no anchor, so the mouse decides the place.
  screens.all.push_back({{1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}});
  screens.mouse = {2500, 500};
  controller->togglePanel();
  EXPECT_TRUE(context.reads.empty());
  EXPECT_TRUE(panelShown());
  // All other members keep their defaults, so the comparison fails as soon as anything beyond name
  // and bundle ID is filled in.
  InsertionContext minimal;
  minimal.appName = "KeePassXC";
  minimal.bundleID = "org.keepassxc.KeePassXC";
  EXPECT_EQ(controller->lastContext(), minimal);
  EXPECT_GE(pickerWindow().frame().x, 1920) << "on the mouse's screen";
}

// A paste is expected only where the first three flags are all true. The two kinds of trust are
// kept apart because they fail differently: granted since launch asks for a restart, lost since
// launch does not.
struct PermissionCase {
  const char* name;
  bool grantedNow;
  bool grantedAtLaunch;
  bool hasTarget;
  bool pastes;
  std::string_view notice;  // empty: none
};

TEST_F(AppControllerTest, PastingNeedsTrustNowAndAtLaunchAndATarget) {
  const PermissionCase cases[] = {
      {"trusted, target", true, true, true, true, ""},
      {"trusted, no target", true, true, false, false, kShortNotice},
      {"trusted only since launch", true, false, true, false, kRestartNotice},
      {"trust lost since launch", false, true, true, false, kShortNotice},
      {"never trusted", false, false, true, false, kShortNotice},
  };
  for (const PermissionCase& c : cases) {
    SCOPED_TRACE(c.name);
    keys.pastes.clear();
    toasts.clear();
    // start is the launch, so the trust set before it counts as the trust at launch, and the value
    // set after it as the trust now.
    accessibility.setTrusted(c.grantedAtLaunch);
    start({entry("a", "Text A")});
    accessibility.setTrusted(c.grantedNow);
    workspace.setFrontmost(c.hasTarget ? std::optional(kEditor) : std::nullopt);
    openWith();
    chooseByID("a");
    scheduler.advance(2);
    if (c.pastes) {
      EXPECT_THAT(keys.pastes, ElementsAre(Paste{"Text A", false}));
      EXPECT_TRUE(toasts.empty());
    } else {
      EXPECT_TRUE(keys.pastes.empty());
      EXPECT_THAT(toasts, ElementsAre(std::string(c.notice)));
      EXPECT_EQ(pasteboard.items().at(0).at(kPlain), "Text A") << "left on the clipboard";
    }
    EXPECT_FALSE(panelShown());
    // Ends this case's controller so that the next start is a new launch with its own trust. The
    // fakes live on, which is why pastes and toasts are cleared at the top of the loop.
    controller.reset();
  }
}

// Ctrl+V would insert the next key literally in a terminal, and the user's next Return
// would type ^M: a terminal gets its own paste key, or none, and the notice names it.
TEST_F(AppControllerTest, ATerminalPastesWithItsOwnKeyOrNotAtAll) {
  using Stroke = std::pair<platform::VirtualKeyCode, platform::ModifierFlags>;
  const Stroke terminalPaste{platform::VirtualKey::v,
                             platform::ModifierFlag::control | platform::ModifierFlag::shift};
  const std::string noKey =
      "In der Zwischenablage – in dieses Terminal kann Textorra nicht einfügen";
  // The keystroke a case expects. The fake records Ctrl+V with its text in pastes and other
  // strokes in otherKeys, so each value is checked against both lists.
  enum class Typed { ctrlV, ctrlShiftV, nothing };
  struct Case {
    const char* name;
    std::optional<std::string> windowClass;
    std::optional<std::string> fieldRole;
    bool trustedAtLaunch;
    Typed typed;
    std::string notice;  // empty: none
  };
  // The window class and the field's role decide together. Xfce4-terminal takes Ctrl+Shift+V in
  // its terminal area but plain Ctrl+V in a text field of its own dialog. XTerm reports no role,
  // and its class alone is enough to type nothing.
  const std::vector<Case> cases = {
      {"a VTE terminal", "Xfce4-terminal", "AXTerminal", true, Typed::ctrlShiftV, ""},
      {"a terminal's own dialog", "Xfce4-terminal", "AXTextField", true, Typed::ctrlV, ""},
      {"a terminal trusted only since launch", "Gnome-terminal", "AXTerminal", false,
       Typed::nothing,
       "In der Zwischenablage – mit Strg+Umschalt+V einfügen. Starte Textorra einmal neu "
       "(Symbol im Systembereich), dann fügt es direkt ein."},
      {"xterm", "XTerm", std::nullopt, true, Typed::nothing, noKey},
      // A restart would not help there.
      {"xterm trusted only since launch", "XTerm", std::nullopt, false, Typed::nothing, noKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    accessibility.setTrusted(c.trustedAtLaunch);
    start({entry("a", "ls -la")});
    accessibility.setTrusted(true);
    if (c.windowClass) {
      workspace.setWindowClass(kEditor.processIdentifier, *c.windowClass);
    }
    InsertionContext read;
    read.fieldRole = c.fieldRole;
    openWith(read);
    // Cleared after the opening, so the lists hold only what the choice typed.
    keys.pastes.clear();
    keys.otherKeys.clear();
    chooseByID("a");
    scheduler.advance(2);
    if (c.typed == Typed::ctrlV) {
      EXPECT_THAT(keys.pastes, ElementsAre(Paste{"ls -la", false}));
    } else {
      EXPECT_TRUE(keys.pastes.empty()) << "Ctrl+V typed into a terminal";
    }
    if (c.typed == Typed::ctrlShiftV) {
      EXPECT_THAT(keys.otherKeys, ElementsAre(terminalPaste));
    } else {
      EXPECT_TRUE(keys.otherKeys.empty());
    }
    // Checked only where nothing was typed: after a paste the clipboard goes back to what it held
    // before.
    if (c.typed == Typed::nothing) {
      EXPECT_EQ(pasteboard.items().at(0).at(kPlain), "ls -la") << "left on the clipboard";
    }
    if (c.notice.empty()) {
      EXPECT_TRUE(toasts.empty());
    } else {
      EXPECT_THAT(toasts, ElementsAre(c.notice));
    }
    controller.reset();
  }
}

TEST_F(AppControllerTest, ProtectedEntriesPulledInOrACopiedSecretConcealTheText) {
  setSecret("pin", "1234");
  // "brief" has no protection of its own and becomes concealed through the entries it pulls in,
  // "plain" through the clipboard. "fixed" uses neither and must stay unconcealed, although the
  // same copy is still on the clipboard.
  start({entry("brief", "PIN {{snippet:pin}}, IBAN {{snippet:iban}}"),
         entry("pin", "", ProtectionLevel::keychain),
         entry("iban", "DE02", ProtectionLevel::masked),
         entry("plain", "Kopie: {{zwischenablage}}"), entry("fixed", "Fest")});
  pasteboard.userCopiesItems({{{kPlain, "geheim"}, {kConcealed, ""}}});

  openWith();
  chooseByID("brief");
  // The choice waits for the PIN, so the keyring has to answer before time moves on. The two
  // seconds after it also bring the user's clipboard back; without them "plain" could pick up the
  // text just pasted instead of "geheim".
  keyringAnswers();
  scheduler.advance(2);
  openWith();
  chooseByID("plain");
  scheduler.advance(2);
  openWith();
  chooseByID("fixed");
  scheduler.advance(2);

  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"PIN 1234, IBAN DE02", true},
                                       Paste{"Kopie: geheim", true}, Paste{"Fest", false}));
  EXPECT_EQ(uses("brief"), 1) << "the chosen entry is counted";
  EXPECT_EQ(uses("pin"), 0) << "entries it pulled in are not";
  EXPECT_EQ(uses("iban"), 0);
  EXPECT_EQ(pasteboard.items().at(0).at(kPlain), "geheim") << "the user's clipboard is back";
}

// Another program's `choose` must not paste a password the user copied from a password
// manager: an entry that takes the clipboard, itself or through another entry, then only
// gets its row selected for the user's Return.
TEST_F(AppControllerTest, AUrlChooseOfAnEntryTakingAConcealedClipboardWaitsForTheUser) {
  // "kopie" takes the clipboard itself, "verweis" only by way of "kopie", and "fest" not at all.
  start({entry("kopie", "Kopie: {{zwischenablage}}"), entry("verweis", "Siehe {{snippet:kopie}}"),
         entry("fest", "Fest")});
  ControllerUrlTarget target(*controller, scheduler,
                             [this](const std::string& message) { toasts.push_back(message); });
  UrlCommandDispatcher urls(target);
  struct Case {
    const char* id;
    bool concealed;
    std::vector<Paste> pasted;
  };
  // The first and last rows use the same entry and the same text. Only the concealed mark differs,
  // so it alone must be what holds the paste back.
  const std::vector<Case> cases = {
      {"kopie", true, {}},
      {"verweis", true, {}},
      {"fest", true, {Paste{"Fest", false}}},
      {"kopie", false, {Paste{"Kopie: geheim", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + (c.concealed ? ", concealed" : ""));
    PasteboardItem copied{{kPlain, "geheim"}};
    if (c.concealed) {
      copied[kConcealed] = "";
    }
    pasteboard.userCopiesItems({copied});
    keys.pastes.clear();
    // The query leaves the wanted entry as the first row, which is what n=1 then refers to; the
    // front row is checked below before the outcome counts.
    urls.dispatch({"textorra://open?query=Titel%20" + std::string(c.id), "textorra://choose?n=1"});
    context.deliver({std::nullopt, std::nullopt});
    scheduler.runUntilIdle();
    ASSERT_FALSE(controller->panelModel().items().empty());
    ASSERT_EQ(controller->panelModel().items().front().id(), c.id);
    scheduler.advance(2);
    EXPECT_EQ(keys.pastes, c.pasted);
    // Nothing pasted is not enough: the row has to be selected in an open picker, so that the
    // user's Return can finish the choice. It is then closed by hand, because the next case needs
    // a fresh opening.
    if (c.pasted.empty()) {
      EXPECT_TRUE(panelShown()) << "the picker waits for the user";
      ASSERT_TRUE(controller->panelModel().selectedSnippet());
      EXPECT_EQ(controller->panelModel().selectedSnippet()->id, c.id);
      controller->closePanel();
    }
  }
}

TEST_F(AppControllerTest, QuestionsAreAskedOnceAndTheAnswersInserted) {
  start({entry("gruss", "Hallo {{frage:Name}}!"), entry("b", "B")});
  openWith();
  chooseByID("gruss");
  EXPECT_THAT(controller->panelModel().questions(), ElementsAre("Name"));
  // The picker is still asking for the first choice, so this one must neither replace the
  // questions nor be counted.
  chooseByID("b");
  EXPECT_THAT(controller->panelModel().questions(), ElementsAre("Name")) << "second choice ignored";
  EXPECT_TRUE(panelShown());

  // The answer comes first and the question second. Both are strings, so swapping them would still
  // compile.
  controller->panelModel().setAnswer("Erika", "Name");
  // The button is found by its object name; renaming it in the picker leaves findChild with a null
  // pointer.
  auto* submit = pickerWindow().findChild<QPushButton*>("submitAnswers");
  ASSERT_NE(submit, nullptr);
  submit->click();
  scheduler.advance(2);
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"Hallo Erika!", false}));
  EXPECT_EQ(uses("gruss"), 1);
  EXPECT_EQ(uses("b"), 0);
  EXPECT_FALSE(panelShown());
}

TEST_F(AppControllerTest, AMissingKeyringValueInsertsNothing) {
  const std::string missing = "Wert für „Titel pin“ fehlt im Schlüsselbund";
  // No secret is stored for "pin", and the three entries need it in different ways: as their own
  // text, through a reference, and through a reference next to a question.
  start({entry("pin", "", ProtectionLevel::keychain), entry("brief", "PIN {{snippet:pin}}"),
         entry("frage", "{{frage:Wer}} {{snippet:pin}}")});
  pasteboard.userCopies("vom Nutzer");

  openWith();
  chooseByID("pin");
  keyringAnswers();
  EXPECT_THAT(toasts, ElementsAre(missing));
  EXPECT_FALSE(panelShown()) << "chosen from the list: the picker closes";

  openWith();
  chooseByID("brief");
  keyringAnswers();
  EXPECT_THAT(toasts, ElementsAre(missing, missing)) << "pulled in: no literal placeholder";

  keychain.failReads = true;  // a locked keyring inserts nothing either, and says so
  openWith();
  chooseByID("frage");
  keyringAnswers();
  // An unreadable keyring does not keep the question from being asked. After the answer is
  // submitted there are three notices in all, so this failure is reported once.
  EXPECT_THAT(controller->panelModel().questions(), ElementsAre("Wer"));
  controller->panelModel().setAnswer("Ich", "Wer");
  pickerWindow().findChild<QPushButton*>("submitAnswers")->click();
  keyringAnswers();
  EXPECT_EQ(toasts.size(), 3u);
  EXPECT_EQ(toasts.back(),
            "Wert für „Titel pin“ ist im Schlüsselbund nicht lesbar – ist er gesperrt?");

  // Time passes before the checks, so a paste that was merely delayed would be caught here.
  scheduler.advance(2);
  EXPECT_TRUE(keys.pastes.empty());
  EXPECT_EQ(pasteboard.items().at(0).at(kPlain), "vom Nutzer") << "clipboard untouched";
  EXPECT_TRUE(controller->usage().entries().empty());
}

// The keyring is asked away from the main thread: one that does not answer (a stopped
// Secret Service) holds up nothing, and after a bounded wait the user is told.
TEST_F(AppControllerTest, AKeyringValueIsWaitedForWithABoundAndNeverOnTheMainThread) {
  setSecret("pin", "1234");
  start({entry("pin", "", ProtectionLevel::keychain), entry("brief", "PIN {{snippet:pin}}")});
  pasteboard.userCopies("vom Nutzer");

  openWith();
  // keyringAnswers is left out on purpose: the read stays on the executor, like a keyring that
  // never replies.
  chooseByID("brief");
  EXPECT_EQ(executor.pendingCount(), 1u) << "the value is asked for off the main thread";
  EXPECT_TRUE(panelShown()) << "the picker waits for the value";
  // The bound is tested from both sides, 0.1 seconds before it and, after the next advance, 0.1
  // seconds past it. Using the constant keeps the test right when the bound changes.
  scheduler.advance(KeyringAccess::defaultWaitSeconds - 0.1);
  EXPECT_TRUE(toasts.empty());
  EXPECT_TRUE(panelShown());
  chooseByID("brief");  // Return again while waiting asks nothing twice

  scheduler.advance(0.2);
  EXPECT_THAT(toasts, ElementsAre("Wert für „Titel pin“: Der Schlüsselbund hat nicht "
                                  "rechtzeitig geantwortet."));
  EXPECT_FALSE(panelShown());
  keyringAnswers();  // the late answer changes nothing
  // One read in total: the second Return, while the first choice was waiting, did not ask again.
  EXPECT_EQ(countingKeychain.readsOf(std::string(snippetKeychainService()), "pin"), 1);
  scheduler.advance(2);
  EXPECT_TRUE(keys.pastes.empty());
  EXPECT_EQ(pasteboard.items().at(0).at(kPlain), "vom Nutzer") << "clipboard untouched";
  EXPECT_TRUE(controller->usage().entries().empty());

  // Closing the picker while the value is on its way drops the choice.
  openWith();
  chooseByID("pin");
  controller->closePanel();
  keyringAnswers();
  scheduler.advance(2);
  EXPECT_TRUE(keys.pastes.empty());

  // An answer in time goes on with the choice.
  openWith();
  // The timeout of the first choice leaves nothing behind: the same entry is asked for again and
  // now inserts its value.
  chooseByID("brief");
  keyringAnswers();
  scheduler.advance(2);
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"PIN 1234", true}));
  // Still the timeout's notice alone; neither the dropped choice nor the successful one adds
  // another.
  EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(AppControllerTest, MovingMaskedEntriesIntoTheKeyringCountsThem) {
  struct Case {
    const char* name;
    std::vector<Snippet> snippets;
    std::string toast;
  };
  // Only masked entries count. Unprotected ones stay where they are and those already in the
  // keyring are not moved again, so the first case gives 0. One entry takes the German singular,
  // while 0 and 3 take the plural.
  const std::vector<Case> cases = {
      {"none",
       {entry("a", "A"), entry("k", "", ProtectionLevel::keychain)},
       "0 Einträge liegen jetzt im Schlüsselbund"},
      {"one",
       {entry("a", "A"), entry("m", "geheim", ProtectionLevel::masked)},
       "1 Eintrag liegt jetzt im Schlüsselbund"},
      {"three",
       {entry("m1", "1", ProtectionLevel::masked), entry("m2", "2", ProtectionLevel::masked),
        entry("m3", "3", ProtectionLevel::masked)},
       "3 Einträge liegen jetzt im Schlüsselbund"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toasts.clear();
    start(c.snippets);
    controller->moveSensitiveToKeychain();
    keyringAnswers();
    EXPECT_THAT(toasts, ElementsAre(c.toast));
    EXPECT_TRUE(controller->sensitiveSnippetsInFile().empty());
    controller.reset();
  }
  // The fake keyring outlives the controllers, so the values moved in the second and third cases
  // can still be read after the loop.
  EXPECT_EQ(keychain.stored(snippetKeychainService(), "m"), "geheim");
  EXPECT_EQ(keychain.stored(snippetKeychainService(), "m3"), "3");

  toasts.clear();
  keychain.failSaves = true;
  start({entry("m", "neu", ProtectionLevel::masked)});
  controller->moveSensitiveToKeychain();
  keyringAnswers();
  ASSERT_EQ(toasts.size(), 1u);
  // Only the start is compared, because the keyring's own reason follows it.
  EXPECT_THAT(toasts[0], ::testing::StartsWith("Verschieben fehlgeschlagen: "));
  EXPECT_EQ(controller->sensitiveSnippetsInFile().size(), 1u) << "nothing moved";

  // A keyring that does not answer: the user hears of it after the bound, no file is
  // written, and a second move is not started meanwhile.
  toasts.clear();
  keychain.failSaves = false;
  // The entry is still masked after the failed move, so there is something to move. The second
  // call comes while the first is waiting and must not queue another write.
  controller->moveSensitiveToKeychain();
  controller->moveSensitiveToKeychain();
  EXPECT_EQ(executor.pendingCount(), 1u) << "written off the main thread, once";
  scheduler.advance(KeyringAccess::defaultWaitSeconds + 0.1);
  EXPECT_THAT(toasts, ElementsAre("Verschieben fehlgeschlagen: Der Schlüsselbund hat nicht "
                                  "rechtzeitig geantwortet."));
  keyringAnswers();  // the late write lands; the file is not written
  // The value now lies in the keyring and in the file. Nothing is lost that way, and the next move
  // writes it again and completes.
  EXPECT_EQ(keychain.stored(snippetKeychainService(), "m"), "neu");
  EXPECT_EQ(controller->sensitiveSnippetsInFile().size(), 1u);
  controller->moveSensitiveToKeychain();
  keyringAnswers();
  EXPECT_EQ(toasts.back(), "1 Eintrag liegt jetzt im Schlüsselbund");
  EXPECT_TRUE(controller->sensitiveSnippetsInFile().empty());
}

TEST_F(AppControllerTest, TheLastContextsAreCopiedAsSortedPrettyJsonOnlyWhenThereIsOne) {
  start({entry("a", "A")});
  pasteboard.userCopies("vom Nutzer");
  // The change count also notices a rewrite with the same text, which comparing the contents would
  // miss.
  const auto before = pasteboard.changeCount();
  controller->copyLastContext();
  controller->copyLastFormContext();
  EXPECT_EQ(pasteboard.changeCount(), before);

  int notices = 0;
  const Connection counting =
      controller->lastContextChanged().connect([&](const auto&) { ++notices; });
  InsertionContext field;
  field.appName = "Firefox";
  field.bundleID = "firefox";
  field.urlHost = "example.org/a";
  openWith(field);
  // openWith has already set this context and given the one notice; setting an equal one again
  // must stay silent.
  controller->setLastContext(field);
  EXPECT_EQ(notices, 1) << "an equal context notifies nobody";

  controller->copyLastContext();
  // Keys come in alphabetical order and members without a value are left out, such as the window
  // title here, while a false flag is written.
  EXPECT_EQ(pasteboard.items().at(0).at(kPlain),
            "{\n  \"appName\": \"Firefox\",\n  \"bundleID\": \"firefox\",\n  \"isSecureField\": "
            "false,\n  \"urlHost\": \"example.org/a\"\n}");
  EXPECT_FALSE(pasteboard.items().at(0).contains(kConcealed));

  // The nullopt is left out of the JSON, but the empty list still appears as "fields": [].
  controller->setLastFormContext(
      FormContext::capped("Firefox", "firefox", "Rechnung", std::nullopt, {}, false));
  controller->copyLastFormContext();
  EXPECT_EQ(pasteboard.items().at(0).at(kPlain),
            "{\n  \"appName\": \"Firefox\",\n  \"bundleID\": \"firefox\",\n  \"fields\": [],\n  "
            "\"wasCapped\": false,\n  \"windowTitle\": \"Rechnung\"\n}");
}

TEST_F(AppControllerTest, GroupTitlesTakeTheFirstGroupOfAnID) {
  // Two groups share the ID "g". The entry must show "Erste", so a later duplicate may not
  // overwrite the first.
  start({entry("a", "A", {}, "g")}, {{"g", "Erste"}, {"g", "Zweite"}, {"h", "Andere"}});
  openWith();
  EXPECT_EQ(controller->panelModel().groupTitle(controller->panelModel().items().front().snippet()),
            "Erste");
}

TEST_F(AppControllerTest, CreatingAnEntryClosesThePickerAndOpensTheEditor) {
  start({entry("a", "A")});
  openWith();
  controller->createEntry("Steuernummer");
  EXPECT_FALSE(panelShown());
  const auto& snippets = controller->editorModel().document().snippets;
  // The new entry joins the existing one at the end of the editor's document, which is why the
  // title is read from back().
  ASSERT_EQ(snippets.size(), 2u);
  EXPECT_EQ(snippets.back()->title, "Steuernummer");
  EXPECT_EQ(policy.regular, 1) << "the editor window was opened";

  // An empty title is kept as it is, with no substitute put in its place.
  controller->createEntry("");
  EXPECT_EQ(controller->editorModel().document().snippets.back()->title, "");
}

// Calls back when a widget is hidden.
class HideWatcher final : public QObject {
 public:
  // An event filter runs while the widget is being hidden, before the call that hides it returns,
  // so the callback sees the state at exactly that moment. Qt drops the filter when the watcher is
  // destroyed, so the watcher has to live as long as it is needed.
  HideWatcher(QWidget& widget, std::function<void()> onHide) : onHide_(std::move(onHide)) {
    widget.installEventFilter(this);
  }

 protected:
  // Returning false passes the event on to the widget; true would swallow it and change the very
  // closing being watched.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      onHide_();
    }
    return false;
  }

 private:
  std::function<void()> onHide_;
};

TEST_F(AppControllerTest, TheTextIsOnTheClipboardBeforeThePickerCloses) {
  start({entry("name", "Erika")});
  openWith();
  // A start value that no clipboard state here produces: if the picker never hides, the failure
  // shows this text instead of an empty one.
  std::string atClosing = "(still open)";
  // The callback holds references to locals. The watcher is declared after atClosing and therefore
  // destroyed before it.
  HideWatcher hides(pickerWindow(), [&] {
    const auto& items = pasteboard.items();
    atClosing = items.empty() || !items.front().contains(kPlain) ? "" : items.front().at(kPlain);
  });
  chooseByID("name");
  // No time is advanced after the choice, so the picker has to close within the call itself, with
  // the text already in place.
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(controller->panelModel().isOpen());
  EXPECT_EQ(atClosing, "Erika");
  settle();
}

}  // namespace
}  // namespace textorra::app
