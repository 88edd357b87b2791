/*
 * Drives a form-fill model through its whole cycle: keyword proposals, the assistant's answers,
 * the user's edits, the questions an entry asks, the check of its values and finally the planned
 * fills. The model gets values in two ways. The lookup handed to its constructor serves entries
 * pulled in by other entries, and a resolver passed to each call serves the entry chosen for a
 * row. Tests count signal notifications beside the state, because which edits notify is part of
 * what is checked.
 */
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/formfill/FormFillModel.h"
#include "core/store/KeychainError.h"
#include "core/store/SnippetStoreErrors.h"
#include "tests/core/formfill/FormFillFixtures.h"

namespace textorra {
namespace {

using namespace textorra::testing;
using Source = FormFillRow::Source;

// Three text fields; the keyword match proposes "name" for f0 and "plz" for f1.
class FormFillModelTest : public ::testing::Test {
 protected:
  // The entries cover one situation each: questions, a sensitive value, an entry that pulls in
  // another, clipboard use, and keychain entries that resolve, are missing or are locked. Changing
  // a text here changes the expected questions and expansions in several tests.
  FormFillModelTest()
      : snippets_{
            fileEntry("name", "Name", {}, "Erika Mustermann, {{frage:Abteilung?}}"),
            fileEntry("plz", "PLZ", {}, "50667"),
            fileEntry("gruss", "Gruß", {}, "Grüße aus {{frage:Abteilung?}}, {{frage:Ort?}}"),
            fileEntry("pin", "Karten-PIN", {}, "4711-0815", true),
            fileEntry("signatur", "Signatur", {}, "PIN {{snippet:pin}}"),
            keychainEntry("konto", "Konto"),
            keychainEntry("fehlt", "Steuer-ID"),
            keychainEntry("gesperrt", "Depot"),
            fileEntry("kopie", "Kopie", {}, "Kopie: {{zwischenablage}}"),
            fileEntry("verweis", "Verweis", {}, "Siehe {{snippet:kopie}}"),
        },
        secrets_{{"konto", "DE89 3704, Filiale {{frage:Filiale?}}"}},
        model_(form({field("f0", "Name"), field("f1", "PLZ"), field("f2", "Bemerkung")}),
               std::make_shared<const SnippetIndex>(snippets_), TavoThresholds::standard,
               [this](std::string_view id) -> LookupResult {
                 // This check comes before the search, because a pending entry such as "pin" is
                 // also in the list and would otherwise be returned with its value.
                 if (lookupStillReading_.contains(std::string(id))) {
                   return LookupError(ValueNotReadYet());
                 }
                 // For a keychain entry this gives the empty value held in the list, not the
                 // secret; secrets come from the resolver alone.
                 for (const Snippet& snippet : snippets_) {
                   if (snippet.id == id) {
                     return snippet.value;
                   }
                 }
                 // An unknown id is an empty result, which is distinct from the error for a value
                 // still being read.
                 return std::nullopt;
               }) {}

  // The form resolver: file values as they are, keychain values from the secrets.
  FormFillModel::Resolver resolver() const {
    // The returned function keeps a pointer to the fixture and reads the secrets when it is
    // called, so it must not outlive the test.
    return [this](const Snippet& snippet) -> std::string {
      if (snippet.storage == SnippetStorage::file) {
        return snippet.value;
      }
      // Tested before the map, since this id has no secret there and would otherwise be reported
      // as missing instead of locked.
      if (snippet.id == "gesperrt") {
        throw KeychainError(-2, "Schlüsselbund ist gesperrt");
      }
      const auto found = secrets_.find(snippet.id);
      if (found == secrets_.end()) {
        throw SnippetValueError::missingSecret(snippet.id, snippet.title);
      }
      return found->second;
    };
  }

  std::vector<Snippet> snippets_;
  std::map<std::string, std::string> secrets_;
  // Entries whose values the lookup reports as still being read.
  std::set<std::string> lookupStillReading_;
  // Declared last because members are initialised in this order: the index is built from the
  // entries, and the lookup reads the entries and the pending set through the fixture.
  FormFillModel model_;
};

TEST_F(FormFillModelTest, StartsWithUntickedKeywordProposals) {
  ASSERT_EQ(model_.rows().size(), 3u);
  EXPECT_EQ(model_.rows()[0].snippetID, "name");
  EXPECT_EQ(model_.rows()[0].source, Source::local);
  EXPECT_EQ(model_.rows()[1].snippetID, "plz");
  EXPECT_EQ(model_.rows()[2].source, Source::none);
  EXPECT_EQ(model_.selectedCount(), 0u);
  EXPECT_EQ(model_.tavoStatus(), TavoStatus::idle());
}

TEST_F(FormFillModelTest, AnswerLeavesTheRowsTheUserChanged) {
  // The choice marks f2 as touched by the user, which is what shields it from the answer below.
  model_.choose("gruss", "f2");
  model_.setSelected(true, "nope");  // no such row: nothing touched
  const TavoSuggestion strong{"konto", {{"konto", 0.9}}, 0.9, 0.9};
  int notified = 0;
  const Connection connection = model_.rowsChanged().connect([&](const auto&) { ++notified; });

  model_.applyTavo({{"f0", strong}, {"f1", strong}, {"f2", strong}});
  // Two rows change, f0 and f1, yet the whole answer is announced once.
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(model_.rows()[0],
            (FormFillRow{model_.form().fields[0], "konto", 0.9, true, Source::tavo}));
  EXPECT_EQ(model_.rows()[1].snippetID, "konto");
  // The choice ticks the row but leaves its source alone, so it still reads none as it did without
  // a proposal.
  EXPECT_EQ(model_.rows()[2],
            (FormFillRow{model_.form().fields[2], "gruss", std::nullopt, true, Source::none}));

  // The same answer again changes nothing and tells nobody.
  model_.applyTavo({{"f0", strong}, {"f1", strong}, {"f2", strong}});
  EXPECT_EQ(notified, 1);
  // A later answer without f1 gives f1 its keyword proposal back.
  model_.applyTavo({{"f0", strong}});
  EXPECT_EQ(model_.rows()[1].snippetID, "plz");
  EXPECT_EQ(model_.rows()[1].source, Source::local);
}

TEST_F(FormFillModelTest, RowEditsTouchTheRowAndAlwaysNotify) {
  int notified = 0;
  const Connection connection = model_.rowsChanged().connect([&](const auto&) { ++notified; });

  // Ticking a row without entry leaves it unticked but touched.
  model_.setSelected(true, "f2");
  EXPECT_FALSE(model_.rows()[2].isSelected);
  EXPECT_EQ(notified, 1);
  // The suggestion is strong enough to fill an untouched row; it is ignored because the tick
  // above, though without visible effect, touched f2.
  model_.applyTavo({{"f2", TavoSuggestion{"plz", {{"plz", 1}}, 1, 1}}});
  EXPECT_EQ(model_.rows()[2].snippetID, std::nullopt);

  model_.setSelected(true, "f1");
  model_.setSelected(false, "f1");
  model_.setSelected(true, "f1");
  EXPECT_TRUE(model_.rows()[1].isSelected);

  model_.choose(std::nullopt, "f1");
  EXPECT_EQ(model_.rows()[1].snippetID, std::nullopt);
  EXPECT_FALSE(model_.rows()[1].isSelected);
  EXPECT_EQ(model_.rows()[1].source, Source::local);  // left as it was

  model_.choose("plz", "f1");
  model_.choose("plz", "f1");  // the same values again still notify
  EXPECT_TRUE(model_.rows()[1].isSelected);
  // One for ticking f2, none for the answer that changed nothing, three for the ticks on f1 and
  // three for the choices: 1 + 0 + 3 + 3 = 7.
  EXPECT_EQ(notified, 7);

  const auto before = model_.rows();
  // A field id that is not in the form must change no row and notify nobody.
  model_.choose("plz", "f9");
  EXPECT_EQ(model_.rows(), before);
  EXPECT_EQ(notified, 7);
}

TEST_F(FormFillModelTest, QuestionsOfTickedEntriesInOrderEachOnce) {
  model_.choose("name", "f0");
  model_.choose("gruss", "f1");
  model_.choose("konto", "f2");
  // Rows are walked in form order: f0 asks "Abteilung?", f1 asks it again and adds "Ort?", f2 adds
  // "Filiale?". The repeat is dropped and the first position kept.
  EXPECT_EQ(model_.questions(resolver()),
            (std::vector<std::string>{"Abteilung?", "Ort?", "Filiale?"}));
  // Only "Ort?" goes, since f0 still asks the question it shared with f1.
  model_.setSelected(false, "f1");
  EXPECT_EQ(model_.questions(resolver()), (std::vector<std::string>{"Abteilung?", "Filiale?"}));
}

TEST_F(FormFillModelTest, KeychainEntryIsAskedAndFilledFromItsResolvedValue) {
  model_.choose("konto", "f0");
  // The entry's own value in the index is empty, so this question can come only from the text the
  // resolver returns.
  ASSERT_EQ(model_.questions(resolver()), std::vector<std::string>{"Filiale?"});
  model_.setAnswer("Filiale?", "Köln");
  model_.checkValues(resolver());
  EXPECT_TRUE(model_.rowErrors().empty());

  const auto plans = model_.plannedFills(0, "Europe/Berlin", std::nullopt, resolver()).value();
  ASSERT_EQ(plans.size(), 1u);
  const auto* expansion = std::get_if<Expansion>(&plans[0].result);
  ASSERT_NE(expansion, nullptr);
  EXPECT_EQ(expansion->text, "DE89 3704, Filiale Köln");
  // The entry is not marked sensitive; being stored in the keychain is enough to conceal its text.
  EXPECT_TRUE(plans[0].concealed);
}

TEST_F(FormFillModelTest, UnreadableValuesBecomeRowErrorsAndFailingPlans) {
  model_.choose("fehlt", "f0");
  model_.choose("plz", "f1");
  model_.choose("gesperrt", "f2");
  int notified = 0;
  const Connection connection = model_.rowErrorsChanged().connect([&](const auto&) { ++notified; });
  model_.checkValues(resolver());
  const std::string missing = "Wert für „Steuer-ID“ fehlt im Schlüsselbund";
  EXPECT_EQ(model_.rowErrors(), (std::map<std::string, std::string>{
                                    {"f0", missing}, {"f2", "Schlüsselbund ist gesperrt"}}));
  EXPECT_EQ(model_.selectedCount(), 3u);
  // Three rows are ticked and two of them have an error, which leaves 3 - 2 = 1.
  EXPECT_EQ(model_.fillableCount(), 1u);
  // The resolver throws for two of the rows here, and the model has to absorb that instead of
  // passing it to the caller.
  EXPECT_TRUE(model_.questions(resolver()).empty());
  model_.checkValues(resolver());
  // The second check finds the same errors, so it adds no notification.
  EXPECT_EQ(notified, 1);

  const auto plans = model_.plannedFills(0, "Europe/Berlin", std::nullopt, resolver()).value();
  // Rows that cannot be read still get a plan, which carries the error in place of a text. Those
  // plans are concealed too, as their entries live in the keychain.
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0], (FormFillPlan{"f0", FormFillError::value(missing), true}));
  EXPECT_EQ(plans[1], (FormFillPlan{"f1", Expansion{"50667", std::nullopt, {}}, false}));
  EXPECT_EQ(plans[2],
            (FormFillPlan{"f2", FormFillError::value("Schlüsselbund ist gesperrt"), true}));

  // Unticking the row clears its message at the next check.
  model_.setSelected(false, "f0");
  // Errors are not recomputed by the untick itself, hence the new check before looking.
  model_.checkValues(resolver());
  EXPECT_EQ(model_.rowErrors().count("f0"), 0u);
}

TEST_F(FormFillModelTest, PulledInSensitiveEntryConcealsThePlan) {
  model_.choose("signatur", "f0");
  model_.choose("name", "f1");
  model_.setAnswer("Abteilung?", "Einkauf");
  const auto plans = model_.plannedFills(0, "Europe/Berlin", std::nullopt, resolver()).value();
  ASSERT_EQ(plans.size(), 2u);
  // "signatur" is a plain file entry. It is concealed because its text pulls in the sensitive
  // "pin", whose id the expansion lists.
  EXPECT_EQ(plans[0],
            (FormFillPlan{"f0", Expansion{"PIN 4711-0815", std::nullopt, {"pin"}}, true}));
  EXPECT_EQ(plans[1],
            (FormFillPlan{"f1", Expansion{"Erika Mustermann, Einkauf", std::nullopt, {}}, false}));
}

TEST_F(FormFillModelTest, TextThatTakesAConcealedClipboardIsConcealed) {
  struct Case {
    const char* name;
    const char* entry;
    std::optional<ClipboardText> clipboard;
    std::string text;
    bool concealed;
  };
  // Concealment depends on whether the text takes the clipboard, not on what the clipboard holds:
  // "plz" stays open beside a concealed item, while "verweis" is concealed although it reaches the
  // clipboard only through "kopie".
  const std::vector<Case> cases = {
      {"concealed item, taken", "kopie", ClipboardText{"pw-1234", true}, "Kopie: pw-1234", true},
      {"concealed item, taken through an entry", "verweis", ClipboardText{"pw-1234", true},
       "Siehe Kopie: pw-1234", true},
      {"plain item", "kopie", ClipboardText{"Notiz", false}, "Kopie: Notiz", false},
      {"concealed item, not taken", "plz", ClipboardText{"pw-1234", true}, "50667", false},
      {"empty clipboard", "kopie", std::nullopt, "Kopie: ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each choice replaces the one before it in the same row, so every case ends with exactly one
    // plan.
    model_.choose(c.entry, "f0");
    const auto plans = model_.plannedFills(0, "Europe/Berlin", c.clipboard, resolver()).value();
    ASSERT_EQ(plans.size(), 1u);
    const auto* expansion = std::get_if<Expansion>(&plans[0].result);
    ASSERT_NE(expansion, nullptr);
    EXPECT_EQ(expansion->text, c.text);
    EXPECT_EQ(plans[0].concealed, c.concealed);
  }
}

// A keychain value still on its way from the keyring: its row shows no message, asks no
// questions yet and cannot be planned; once it is there, all of that happens.
TEST_F(FormFillModelTest, ARowWhoseValueIsStillBeingReadWaitsWithoutAMessage) {
  std::set<std::string> arrived;
  // Holds keychain values back until their id is in `arrived`, which it reads by reference, so a
  // later insert takes effect without building a new resolver.
  const FormFillModel::Resolver waiting = [&](const Snippet& snippet) -> std::string {
    if (snippet.storage == SnippetStorage::keychain && !arrived.contains(snippet.id)) {
      throw ValueNotReadYet();
    }
    return resolver()(snippet);
  };
  model_.choose("konto", "f0");
  model_.choose("plz", "f1");
  model_.checkValues(waiting);
  EXPECT_TRUE(model_.rowErrors().empty());
  EXPECT_EQ(model_.fillableCount(), 2u) << "filling waits for the value, not the user";
  EXPECT_TRUE(model_.questions(waiting).empty());
  // One pending value holds back the plans of the whole form, even that of "plz", which could be
  // read. The empty optional says "not yet" and differs from an empty list.
  EXPECT_EQ(model_.plannedFills(0, "Europe/Berlin", std::nullopt, waiting), std::nullopt);

  int announced = 0;
  const Connection connection = model_.rowsChanged().connect([&](const auto&) { ++announced; });
  arrived.insert("konto");
  // The model cannot notice the insert by itself. This call announces the rows again so that
  // observers ask for questions and plans anew.
  model_.valuesArrived();
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(model_.questions(waiting), std::vector<std::string>{"Filiale?"});
  const auto plans = model_.plannedFills(0, "Europe/Berlin", std::nullopt, waiting);
  ASSERT_TRUE(plans);
  EXPECT_EQ(plans->size(), 2u);

  // An entry pulled in whose value is on its way holds the plan back as well.
  model_.choose("signatur", "f2");
  // The resolver can read "signatur", a file entry; the wait comes from "pin" inside it, which
  // goes through the constructor's lookup.
  lookupStillReading_.insert("pin");
  EXPECT_EQ(model_.plannedFills(0, "Europe/Berlin", std::nullopt, waiting), std::nullopt);
}

TEST_F(FormFillModelTest, UnknownEntryGivesNoPlanQuestionOrError) {
  model_.choose("geloescht", "f0");
  model_.choose("pin", "f1");
  // The count goes by ticked rows, so it includes the id that no entry has; the plans below leave
  // that row out.
  EXPECT_EQ(model_.selectedCount(), 2u);
  EXPECT_TRUE(model_.questions(resolver()).empty());
  model_.checkValues(resolver());
  EXPECT_TRUE(model_.rowErrors().empty());
  const auto plans = model_.plannedFills(0, "Europe/Berlin", std::nullopt, resolver()).value();
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].fieldID, "f1");
  EXPECT_TRUE(plans[0].concealed);  // the masked entry itself
}

TEST_F(FormFillModelTest, AnswersAndStatusNotifyAsObserved) {
  int answers = 0;
  int statuses = 0;
  const Connection a = model_.answersChanged().connect([&](const auto&) { ++answers; });
  const Connection s = model_.tavoStatusChanged().connect([&](const auto&) { ++statuses; });
  model_.setAnswer("Ort?", "Köln");
  model_.setAnswer("Ort?", "Köln");       // an edit in place always notifies
  model_.setAnswers({{"Ort?", "Köln"}});  // an equal whole value does not
  model_.removeAnswer("Ort?");
  // Two edits in place and the removal make three; replacing the answers with an equal map adds
  // none.
  EXPECT_EQ(answers, 3);
  model_.setTavoStatus(TavoStatus::loading());
  model_.setTavoStatus(TavoStatus::loading());
  model_.setTavoStatus(TavoStatus::failed(TavoError::timeout()));
  // Idle to loading and loading to failed are the two changes; setting loading a second time is
  // not one.
  EXPECT_EQ(statuses, 2);
}

}  // namespace
}  // namespace textorra
