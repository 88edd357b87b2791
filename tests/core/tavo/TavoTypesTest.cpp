/*
 * Pins down the value types that describe how a Tavo request ended: errors, reasons for skipping,
 * suggestions and statuses. The German texts are compared word for word, so changing the wording
 * in the code means changing it here too. Equality is tested down to the carried values, because a
 * status holds an error or a reason and is only as distinct as what it holds.
 */
#include <gtest/gtest.h>

#include "core/tavo/TavoTypes.h"

namespace textorra {
namespace {

TEST(TavoTypes, ErrorMessagesAndEquality) {
  EXPECT_EQ(TavoError::http(502).userMessage(), "Fehler vom Server (HTTP 502)");
  EXPECT_EQ(TavoError::network("offline").userMessage(), "Keine Verbindung: offline");
  EXPECT_EQ(TavoError::invalidResponse("kein JSON").userMessage(),
            "Unerwartete Antwort: kein JSON");
  EXPECT_EQ(TavoError::unauthorized().userMessage(), "API-Key ungültig");
  EXPECT_EQ(TavoError::rateLimited().userMessage(), "Zu viele Anfragen, kurz warten");
  EXPECT_EQ(TavoError::overloaded().userMessage(), "Tavo ist gerade überlastet");
  EXPECT_EQ(TavoError::timeout().userMessage(), "Tavo hat nicht rechtzeitig geantwortet");

  // The kind alone does not make two errors equal: the HTTP code and the network text count as
  // well.
  EXPECT_NE(TavoError::http(500), TavoError::http(502));
  EXPECT_NE(TavoError::network("a"), TavoError::network("b"));
  EXPECT_EQ(TavoError::network("a"), TavoError::network("a"));
}

TEST(TavoTypes, SkipReasonsAndPrivacyLocks) {
  struct Case {
    TavoSkipReason reason;
    const char* message;
    bool lock;
  };
  // The secure field and the excluded application are privacy locks; the other five reasons are
  // not. A new reason needs a row here with its text and its lock flag.
  const Case cases[] = {
      {TavoSkipReason::secureField, "Passwortfeld: nichts wird gesendet", true},
      {TavoSkipReason::excludedApp, "App ausgeschlossen: nichts wird gesendet", true},
      {TavoSkipReason::disabled, "Tavo ist ausgeschaltet", false},
      {TavoSkipReason::noAPIKey, "Kein TypeSafe-API-Key hinterlegt", false},
      {TavoSkipReason::noConsent, "Einwilligung f\u00fcr Tavo fehlt (Einstellungen \u2192 Tavo)",
       false},
      {TavoSkipReason::noContext, "Kein Kontext (Bedienungshilfen-Berechtigung fehlt?)", false},
      {TavoSkipReason::emptyContext, "Dieses Feld liefert keinen Kontext", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(userMessage(c.reason), c.message);
    // The message doubles as the name of the failing row.
    EXPECT_EQ(isPrivacyLock(c.reason), c.lock) << c.message;
  }
}

TEST(TavoTypes, SuggestionProbabilityAndStatusEquality) {
  // The listed probabilities add up to 0.95, so they need not reach 1. A label that is not listed
  // gives 0.0 instead of an error.
  const TavoSuggestion suggestion{"iban", {{"iban", 0.9}, {"none", 0.05}}, 0.8, 0.7};
  EXPECT_DOUBLE_EQ(suggestion.probability("iban"), 0.9);
  EXPECT_DOUBLE_EQ(suggestion.probability("absent"), 0.0);
  // The same entries in reverse order still compare equal, so the order of the candidates carries
  // no meaning.
  EXPECT_EQ(suggestion, (TavoSuggestion{"iban", {{"none", 0.05}, {"iban", 0.9}}, 0.8, 0.7}));

  // The error inside the status takes part in the comparison: two failures with 500 are equal, 500
  // and 502 are not.
  EXPECT_EQ(TavoStatus::failed(TavoError::http(500)), TavoStatus::failed(TavoError::http(500)));
  EXPECT_NE(TavoStatus::failed(TavoError::http(500)), TavoStatus::failed(TavoError::http(502)));
  EXPECT_NE(TavoStatus::skipped(TavoSkipReason::disabled),
            TavoStatus::skipped(TavoSkipReason::noAPIKey));
  EXPECT_NE(TavoStatus::idle(), TavoStatus::loading());
  EXPECT_EQ(TavoStatus::skipped(TavoSkipReason::secureField).skipReason(),
            TavoSkipReason::secureField);
  EXPECT_EQ(TavoStatus::done().kind(), TavoStatus::Kind::done);
}

}  // namespace
}  // namespace textorra
