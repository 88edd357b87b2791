/*
 * Checks which single reason the gate gives for not running, or none, for one input field and for
 * a whole form. Each test is a table: a row pairs a context with three switches and a set of
 * excluded bundle ids, and one loop passes them to the gate and compares the answer. Rows in which
 * several reasons apply at once pin their precedence, so reordering the gate's checks breaks them.
 * The rows share no state and may be added or moved freely.
 */
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/assistant/TavoGate.h"

namespace textorra {
namespace {

// Passes the gate as it stands; the other contexts are made from it by changing what their case
// needs, so a failing row points at that change.
InsertionContext fieldContext() {
  InsertionContext context;
  context.appName = "Formular";
  context.bundleID = "org.example.form";
  context.fieldRole = "AXTextField";
  context.fieldLabel = "Steuernummer";
  return context;
}

InsertionContext passwordField() {
  InsertionContext context = fieldContext();
  context.isSecureField = true;
  return context;
}

// The label is the only text that describes the field, so removing it must give emptyContext even
// though app, role and host are filled.
InsertionContext contextWithoutText() {
  InsertionContext context = fieldContext();
  context.fieldLabel.reset();
  context.urlHost = "amt.example";  // the app, host and role do not describe the field
  return context;
}

// Braces in the tables fill this by position: {true, false, false} is enabled without key or
// consent, and {} leaves all three on.
struct Settings {
  bool enabled = true;
  bool key = true;
  bool consent = true;
};

// Equals the bundle id of fieldContext() exactly; the row with "org.example.Form" shows that a
// difference in case does not exclude.
const std::set<std::string> kExcluded{"org.example.form"};

TEST(TavoGate, FieldReasonsInTheirOrder) {
  struct Case {
    const char* name;
    std::optional<InsertionContext> context;
    Settings settings;
    std::set<std::string> excluded;
    std::optional<TavoSkipReason> reason;
  };
  // The order pinned here is secure field, excluded app, disabled, no key, no consent, then
  // missing or empty context. Without a context there is no bundle id to match, so kExcluded has
  // no effect in those rows.
  const Case cases[] = {
      {"allowed", fieldContext(), {}, {}, std::nullopt},
      {"password field", passwordField(), {}, {}, TavoSkipReason::secureField},
      {"password field in excluded app",
       passwordField(),
       {},
       kExcluded,
       TavoSkipReason::secureField},
      {"password field, assistant off",
       passwordField(),
       {false, false, false},
       {},
       TavoSkipReason::secureField},
      {"excluded app, assistant off",
       fieldContext(),
       {false, true, true},
       kExcluded,
       TavoSkipReason::excludedApp},
      {"bundle id differs in case only", fieldContext(), {}, {"org.example.Form"}, std::nullopt},
      {"assistant off, no key", fieldContext(), {false, false, true}, {}, TavoSkipReason::disabled},
      {"no key, no consent", fieldContext(), {true, false, false}, {}, TavoSkipReason::noAPIKey},
      {"no consent", fieldContext(), {true, true, false}, {}, TavoSkipReason::noConsent},
      {"no context, assistant off",
       std::nullopt,
       {false, true, true},
       kExcluded,
       TavoSkipReason::disabled},
      {"no context", std::nullopt, {}, kExcluded, TavoSkipReason::noContext},
      {"context without text", contextWithoutText(), {}, {}, TavoSkipReason::emptyContext},
      {"context without text, no consent",
       contextWithoutText(),
       {true, true, false},
       {},
       TavoSkipReason::noConsent},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TavoGate::skipReason(c.context, c.settings.enabled, c.settings.key,
                                   c.settings.consent, c.excluded),
              c.reason)
        << c.name;
  }
}

TEST(TavoGate, FormReasonsInTheirOrder) {
  // One describable field is enough: f0 carries no text, but f1 has "PLZ".
  const FormContext askable = FormContext::capped(
      "Formular", "org.example.form", {}, {},
      {FormField{"f0", "AXTextField", {}, {}, {}, false}, FormField{"f1", {}, "PLZ", {}, {}, true}},
      false);
  // A blank " " counts as no text, and "Antrag" on the form itself does not make up for fields
  // that say nothing.
  const FormContext nothingToAsk = FormContext::capped(
      "Formular", "org.example.form", "Antrag", {},
      {FormField{"f0", "AXTextField", " ", {}, {}, false}, FormField{"f1", {}, {}, {}, {}, false}},
      false);

  struct Case {
    const char* name;
    // A reference, so both forms must be declared before the table and outlive it.
    const FormContext& form;
    Settings settings;
    std::set<std::string> excluded;
    std::optional<TavoSkipReason> reason;
  };
  // Same precedence as for a field, without the secure field step. The "no consent" row uses the
  // form with nothing to ask, which proves that consent is checked before content.
  const Case cases[] = {
      {"allowed", askable, {}, {}, std::nullopt},
      {"excluded, nothing to ask", nothingToAsk, {}, kExcluded, TavoSkipReason::excludedApp},
      {"excluded, assistant off",
       askable,
       {false, true, true},
       kExcluded,
       TavoSkipReason::excludedApp},
      {"assistant off, nothing to ask",
       nothingToAsk,
       {false, false, false},
       {},
       TavoSkipReason::disabled},
      {"no key", askable, {true, false, false}, {}, TavoSkipReason::noAPIKey},
      {"no consent", nothingToAsk, {true, true, false}, {}, TavoSkipReason::noConsent},
      {"nothing to ask", nothingToAsk, {}, {}, TavoSkipReason::emptyContext},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TavoGate::formSkipReason(c.form, c.settings.enabled, c.settings.key,
                                       c.settings.consent, c.excluded),
              c.reason)
        << c.name;
  }
}

}  // namespace
}  // namespace textorra
