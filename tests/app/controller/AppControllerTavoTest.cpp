// The assistant's task of the picker session: the gate, the key read off the main thread,
// the request and where its answer goes.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controller/AppController.h"
#include "core/store/KeychainStore.h"
#include "tests/app/controller/ControllerFixture.h"

namespace textorra::app {
namespace {

using Outcome = TavoTransportOutcome;
using testing::entry;

// Picks "iban" with confidence enough to preselect it.
constexpr const char* kPicksIban =
    R"({"answers":{"best":{"type":"choice","choice":"iban","probabilities":{"iban":0.95},)"
    R"("confidence":0.95},"wants_stored":{"type":"noul","noul":0.9}}})";

Outcome ok(std::string body) {
  return Outcome{Outcome::Kind::response, 200, std::move(body), {}};
}

// The bundle ID is the one the "excluded" row puts on its list. The label gives the request
// something to describe; without one the context counts as empty.
InsertionContext field(std::string label) {
  InsertionContext context;
  context.appName = "Editor";
  context.bundleID = "org.example.Editor";
  context.fieldLabel = std::move(label);
  return context;
}

// An opening passes through three stages that the tests release one by one: the field read in
// context, the key read on the executor, and the results that come back through the scheduler.
// Stopping between two of them is how a test closes the picker at an awkward moment.
class AppControllerTavoTest : public testing::ControllerFixture {
 protected:
  void SetUp() override { start({entry("name", "Erika"), entry("iban", "DE02 1203")}); }

  // Opens the picker on `fieldContext` and lets the key read run.
  void openWith(std::optional<InsertionContext> fieldContext) {
    controller->togglePanel();
    // An excluded application is never read.
    if (!context.pending.empty()) {
      context.deliver({std::move(fieldContext), std::nullopt});
    }
    // The key read runs here and its result returns through the scheduler, so runDue has to come
    // second; the other way round the result would still be queued.
    executor.runAll();
    scheduler.runDue();
  }

  TavoStatus::Kind status() { return controller->panelModel().tavoStatus().kind(); }
  std::string selectedID() {
    const auto selected = controller->panelModel().selectedSnippet();
    // An empty string stands for no selection, so tests can compare IDs without unwrapping the
    // optional.
    return selected ? selected->id : "";
  }
};

// The keyring is asked for the key only when a request would go out: a refusal for any
// other reason needs no key, and a locked keyring would ask the user for nothing.
TEST_F(AppControllerTavoTest, EverySkipReasonReachesTheStatusAndNothingIsSent) {
  struct Case {
    const char* name;
    bool key;
    bool consent;
    bool enabled;
    std::vector<std::string> excluded;
    std::optional<InsertionContext> field;
    TavoSkipReason reason;
    int keyReads;
  };
  // It keeps its label, so the secure flag is the only ground for refusing it.
  InsertionContext password = field("Passwort");
  password.isSecureField = true;
  // A context that was read but says nothing of the field: it must give emptyContext, whereas a
  // failed read gives noContext.
  InsertionContext bare;
  bare.appName = "Editor";
  bare.bundleID = "org.example.Editor";
  // Each row breaks one condition and meets the others, so the reason it reports cannot come from
  // elsewhere. Only "no key" expects a read, since a missing key is found only by asking.
  const std::vector<Case> cases = {
      {"switched off", true, true, false, {}, field("Name"), TavoSkipReason::disabled, 0},
      {"no key", false, true, true, {}, field("Name"), TavoSkipReason::noAPIKey, 1},
      {"no consent", true, false, true, {}, field("Name"), TavoSkipReason::noConsent, 0},
      {"password field", true, true, true, {}, password, TavoSkipReason::secureField, 0},
      {"excluded",
       true,
       true,
       true,
       {"org.example.Editor"},
       field("Name"),
       TavoSkipReason::excludedApp,
       0},
      {"field unread", true, true, true, {}, std::nullopt, TavoSkipReason::noContext, 0},
      {"nothing to describe the field",
       true,
       true,
       true,
       {},
       bare,
       TavoSkipReason::emptyContext,
       0},
  };
  for (const Case& c : cases) {
    // All rows share one controller and one keyring, so what the row before left behind is cleared
    // first.
    countingKeychain.reads.clear();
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
    EXPECT_EQ(apiKeyReads(), c.keyReads) << c.name;
    // openWith toggles, so a picker left open here would be closed by the next row instead of
    // opened.
    controller->closePanel();
  }
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(AppControllerTavoTest, TheAnswerPreselectsAndNamesTheLastContext) {
  // Has to come before the opening, because the gate is decided while the picker opens.
  allowAssistant();
  openWith(field("IBAN"));
  ASSERT_EQ(transport.sent.size(), 1u) << "sent once the page host is known";
  EXPECT_EQ(apiKeyReads(), 1);
  EXPECT_EQ(transport.sent[0]->request.timeoutSeconds, 2.0);
  EXPECT_NE(transport.sent[0]->request.body.find("iban"), std::string::npos);
  ASSERT_TRUE(controller->lastContext());
  EXPECT_EQ(controller->lastContext()->fieldLabel, "IBAN");
  EXPECT_EQ(controller->lastContext()->urlHost, std::nullopt) << "no browser, no host";
  EXPECT_EQ(status(), TavoStatus::Kind::loading);

  // The argument 0 is the index into transport.sent. The answer's choice "iban" is the ID of an
  // entry, and the status changes once the scheduler has run.
  transport.complete(0, ok(kPicksIban));
  scheduler.runDue();
  EXPECT_EQ(status(), TavoStatus::Kind::done);
  EXPECT_EQ(selectedID(), "iban");
}

TEST_F(AppControllerTavoTest, AnAnswerAfterTheUserMovedKeepsTheSelection) {
  allowAssistant();
  openWith(field("IBAN"));
  const std::string before = selectedID();
  // Moving by zero keeps the same row but still counts as the user's move, so a change of
  // selection afterwards could come only from the answer.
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
  // Index 0 belongs to the closed session and index 1 is still open, so the status must stay at
  // loading.
  transport.complete(0, ok(kPicksIban));
  scheduler.runDue();
  EXPECT_EQ(status(), TavoStatus::Kind::loading) << "the old answer changes nothing";

  // The current session still takes its own answer: a 401 on index 1 becomes the unauthorized
  // error.
  transport.complete(1, Outcome{Outcome::Kind::response, 401, {}, {}});
  scheduler.runDue();
  EXPECT_EQ(controller->panelModel().tavoStatus(), TavoStatus::failed(TavoError::unauthorized()));
}

TEST_F(AppControllerTavoTest, ClosingBeforeTheKeyIsReadSendsNothing) {
  allowAssistant();
  controller->togglePanel();
  // Delivered by hand because openWith would also run the key read, which has to be still waiting
  // when the picker closes.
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
  // 1.9 and then 0.2 more make 2.1 seconds, one check on either side of the limit of two. The
  // transport is never completed, so the failure has to come from the scheduler's clock.
  scheduler.advance(1.9);
  EXPECT_EQ(status(), TavoStatus::Kind::loading);
  scheduler.advance(0.2);
  EXPECT_EQ(controller->panelModel().tavoStatus(), TavoStatus::failed(TavoError::timeout()));
}

}  // namespace
}  // namespace textorra::app
