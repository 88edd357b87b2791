/*
 * Pins the JSON bodies that the two request builders write, one asking about a single field and
 * one asking about a whole form. Both run on the same fixture entries and are compared with the
 * same expected criteria and snippet texts, so the two kinds of request cannot drift apart
 * unnoticed. The golden tests compare content and exact bytes; the others cover absent and empty
 * texts, limits, equal ids and invalid text. The last test searches both bodies for data that must
 * stay out of them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/assistant/FormRequestBuilder.h"
#include "core/assistant/TavoRequestBuilder.h"

namespace textorra {
namespace {

// A sensitive file entry, a keychain entry whose copy carries its secret, and one with an
// empty hint.
std::vector<Snippet> fixtureSnippets() {
  // The arguments run id, title, tags, hint, group, value, sensitive, storage. The slash and
  // umlauts in the hint test that such text is written unescaped.
  Snippet tax("steuer-privat", "Steuernummer", {"steuer", "finanzamt"}, "privat, Köln/Süd",
              "Finanzen", "12/345/67890", true, SnippetStorage::file);
  Snippet iban("iban", "IBAN", {}, std::nullopt, std::nullopt, "", false, SnippetStorage::keychain);
  // Every fixture entry needs a non-empty value: the last test searches the bodies for it, and
  // searching for an empty string finds a match at position 0.
  iban.value = "DE89370400440532013000";
  Snippet greeting("gruss", "Grußformel", {"brief"}, "", std::nullopt, "Mit freundlichen Grüßen",
                   false, SnippetStorage::file);
  return {tax, iban, greeting};
}

// Every optional text is set, so the golden body shows each member the builder can write from a
// context. Tests that need one absent or changed start from an empty context or alter this copy.
InsertionContext fixtureContext() {
  InsertionContext context;
  context.appName = "Browser";
  context.bundleID = "org.example.browser";
  context.windowTitle = "Antrag 12/2026 – Finanzamt";
  context.urlHost = "amt.example";
  context.fieldRole = "AXTextField";
  context.fieldLabel = "Steuer-Nr.";
  context.nearbyText = "Bitte geben Sie Ihre Steuernummer an";
  return context;
}

// Uses EXPECT because ASSERT can only return from a void function. On failure the caller gets a
// null JSON value, and the missing text is never dereferenced.
nlohmann::json parsedBody(const json::EncodeResult& result) {
  EXPECT_TRUE(result.ok()) << result.error;
  return result.ok() ? nlohmann::json::parse(*result.text) : nlohmann::json();
}

// An entry's criterion is its title, followed by a colon, a space and the hint if there is one. A
// missing hint leaves the bare "IBAN", while an empty hint still leaves the separator, as in
// "Grußformel: ". The builder adds "none" itself.
const char* const kExpectedCriteria = R"({
  "steuer-privat": "Steuernummer: privat, Köln/Süd",
  "iban": "IBAN",
  "gruss": "Grußformel: ",
  "none": "No stored entry fits this field; the user wants to type free text or something that is not in `snippets`."})";

// A missing hint writes no member and an empty one writes an empty string, whereas tags are
// written even when there are none. Group, value, sensitivity and storage do not appear.
const char* const kExpectedSnippets = R"([
  {"id": "steuer-privat", "title": "Steuernummer", "tags": ["steuer", "finanzamt"],
   "hint": "privat, Köln/Süd"},
  {"id": "iban", "title": "IBAN", "tags": []},
  {"id": "gruss", "title": "Grußformel", "tags": ["brief"], "hint": ""}])";

// Describes the two answers to the question whether a stored detail is wanted. It does not depend
// on the field, so each such question in a form repeats it unchanged.
const char* const kWantsStoredCriteria = R"({
  "true": "The field asks for a fixed detail that a person would copy from their records.",
  "false": "The field asks for free text, a message, a search query, a password or something situational."})";

TEST(TavoRequestBuilder, GoldenBody) {
  nlohmann::json expected = nlohmann::json::parse(R"({
    "model": "systemone-small",
    "questions": {
      "best": {
        "type": "choice",
        "instructions": "The user's cursor is in `field` of the app `app`. Which entry from `snippets` is the stored value the user wants to insert there? Use `field`, `nearby_text`, `window_title` and `url_host` to decide. Pay attention to the hints: similar-sounding entries (for example different tax numbers) are not interchangeable."
      },
      "wants_stored": {
        "type": "noul",
        "instructions": "Does `field` expect a fixed personal or business detail (such as an ID or tax number, phone number, email address, postal address, bank detail or website) rather than free-form text?"
      }
    },
    "state": {
      "app": "Browser",
      "field": {"label": "Steuer-Nr.", "role": "AXTextField"},
      "nearby_text": "Bitte geben Sie Ihre Steuernummer an",
      "url_host": "amt.example",
      "window_title": "Antrag 12/2026 – Finanzamt"
    }})");
  // Added separately because the form builder's golden test expects the very same texts.
  expected["questions"]["best"]["criteria"] = nlohmann::json::parse(kExpectedCriteria);
  expected["questions"]["wants_stored"]["criteria"] = nlohmann::json::parse(kWantsStoredCriteria);
  expected["state"]["snippets"] = nlohmann::json::parse(kExpectedSnippets);

  const auto result =
      TavoRequestBuilder::body(fixtureContext(), fixtureSnippets(), "systemone-small");
  ASSERT_TRUE(result.ok()) << result.error;
  // Content is compared first, so that a wrong member is reported apart from a mere difference in
  // formatting. By default nlohmann::json sorts object members by key, which makes dump() a
  // reference for the exact bytes whatever the order in the literals above.
  EXPECT_EQ(nlohmann::json::parse(*result.text), expected);
  // Compact, keys ascending at every level, slashes as they are.
  EXPECT_EQ(*result.text, expected.dump());
  // An escaped slash would read 12\/2026 in the bytes and not match.
  EXPECT_NE(result.text->find("\"window_title\":\"Antrag 12/2026"), std::string::npos);
}

TEST(TavoRequestBuilder, AbsentTextsWriteNoMembers) {
  InsertionContext context;
  context.appName = "Notizen";
  context.bundleID = "org.example.notes";
  nlohmann::json body = parsedBody(TavoRequestBuilder::body(context, {}, "m"));
  // Of the state, app, field and snippets are written even when the last two are empty; the
  // optional texts vanish altogether.
  EXPECT_EQ(body["state"], nlohmann::json::parse(R"({"app":"Notizen","field":{},"snippets":[]})"));
  // With no entries to offer, "none" is the one choice left.
  EXPECT_EQ(body["questions"]["best"]["criteria"].size(), 1u);
  EXPECT_TRUE(body["questions"]["best"]["criteria"].contains("none"));

  // Present but empty texts are written as empty strings.
  context.fieldLabel = "";
  context.nearbyText = "";
  body = parsedBody(TavoRequestBuilder::body(context, {}, "m"));
  // The field has no role here, so the empty label must be its sole member.
  EXPECT_EQ(body["state"]["field"], nlohmann::json::parse(R"({"label":""})"));
  EXPECT_EQ(body["state"]["nearby_text"], "");
}

// The limit leaves room for "none": 254 entries and "none" make 255 criteria. With 254 snippets
// nothing is cut; with 255 the last one, s254, is dropped from the state and the criteria alike.
TEST(TavoRequestBuilder, OffersAtMost254Snippets) {
  for (const std::size_t count : {254u, 255u}) {
    std::vector<Snippet> snippets;
    for (std::size_t index = 0; index < count; ++index) {
      snippets.emplace_back("s" + std::to_string(index), "Eintrag", std::vector<std::string>{},
                            std::nullopt, std::nullopt, "", false, SnippetStorage::file);
    }
    const nlohmann::json body =
        parsedBody(TavoRequestBuilder::body(fixtureContext(), snippets, "m"));
    EXPECT_EQ(body["state"]["snippets"].size(), 254u) << count;
    // Ids start at s0, so s253 in last place shows that the first 254 were kept in order.
    EXPECT_EQ(body["state"]["snippets"].back()["id"], "s253") << count;
    EXPECT_EQ(body["questions"]["best"]["criteria"].size(), 255u) << count;  // with "none"
    EXPECT_FALSE(body["questions"]["best"]["criteria"].contains("s254")) << count;
  }
}

TEST(TavoRequestBuilder, CriteriaKeepTheLaterOfEqualIdsAndNoneLast) {
  const std::vector<Snippet> snippets{
      Snippet("a", "Erste", {}, std::nullopt, std::nullopt, "", false, SnippetStorage::file),
      Snippet("a", "Zweite", {}, "Hinweis", std::nullopt, "", false, SnippetStorage::file),
      Snippet("none", "Keiner", {}, std::nullopt, std::nullopt, "", false, SnippetStorage::file),
  };
  // Criteria form an object keyed by id, so equal ids collapse into one member and the later entry
  // wins. The builder's own "none" replaces that of an entry with this id, which keeps the way to
  // decline intact. The snippet list in the state is an array and still holds all three.
  const nlohmann::json body = parsedBody(TavoRequestBuilder::body(fixtureContext(), snippets, "m"));
  const nlohmann::json& criteria = body["questions"]["best"]["criteria"];
  EXPECT_EQ(criteria["a"], "Zweite: Hinweis");
  // rfind with position 0 can only match at the very start, which makes it a prefix test.
  EXPECT_EQ(criteria["none"].get<std::string>().rfind("No stored entry fits", 0), 0u);
  EXPECT_EQ(body["state"]["snippets"].size(), 3u);
}

TEST(TavoRequestBuilder, NearbyTextIsCutToFiveHundredCharacters) {
  InsertionContext context = fixtureContext();
  std::string accented;  // "é" as e + combining acute: two code points, one character
  for (int index = 0; index < 600; ++index) {
    accented += "e\u0301";
  }
  context.nearbyText = accented;
  const nlohmann::json body = parsedBody(TavoRequestBuilder::body(context, {}, "m"));
  // Each character takes 3 bytes, so the 1800 bytes are cut to 1500. Counting code points would
  // stop after 250 characters, and counting bytes would stop inside the 167th.
  EXPECT_EQ(body["state"]["nearby_text"], accented.substr(0, 500 * std::string("e\u0301").size()));
}

TEST(TavoRequestBuilder, InvalidTextFailsWithTheWritersError) {
  InsertionContext context = fixtureContext();
  // The byte 0xFF never occurs in UTF-8. The builder must report this through its result, as
  // callers check ok() and expect no exception.
  context.fieldLabel = std::string("Steuer\xff");
  const auto result = TavoRequestBuilder::body(context, {}, "m");
  EXPECT_FALSE(result.ok());
  EXPECT_FALSE(result.error.empty());
}

// One field for each case: f0 has nothing but a role, f1 has a label, a section and a value, and
// f2 has a blank label with a placeholder.
FormContext fixtureForm() {
  return FormContext::capped(
      "Browser", "org.example.browser", "Antrag 12/2026", std::nullopt,
      {FormField{"f0", "AXTextField", {}, {}, {}, false},
       FormField{"f1", "AXTextField", "Steuer-Nr.", {}, "Finanzamt/Köln", true},
       FormField{"f2", {}, "  ", "PLZ", {}, false}},
      false);
}

// f0 is left out for want of usable text, and the others keep their order in the form. A field
// leads to two questions, the choice under its own id and the stored question under that id with
// "_stored" appended.
TEST(FormRequestBuilder, AsksOnlyFieldsThatDescribeThemselves) {
  const FormContext form = fixtureForm();
  const auto asked = FormRequestBuilder::askedFields(form);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].id, "f1");
  EXPECT_EQ(asked[1].id, "f2");
  EXPECT_EQ(FormRequestBuilder::questionIDs(form.fields[1]),
            (FormRequestBuilder::QuestionIDs{"f1", "f1_stored"}));
}

TEST(FormRequestBuilder, GoldenBody) {
  const auto result = FormRequestBuilder::body(fixtureForm(), fixtureSnippets(), "systemone-small");
  const nlohmann::json body = parsedBody(result);
  ASSERT_TRUE(result.ok());
  // Parsing and dumping again would normalize spacing and key order, so equality means the text
  // already had that form.
  EXPECT_EQ(*result.text, body.dump());  // compact, keys ascending, slashes as they are

  // A blank label is sent as it stands: it does not make a field worth asking about, but it is not
  // removed either. has_value is written for false as well as true.
  nlohmann::json state = nlohmann::json::parse(R"({
    "app": "Browser",
    "fields": [
      {"has_value": true, "id": "f1", "label": "Steuer-Nr.", "role": "AXTextField",
       "section": "Finanzamt/Köln"},
      {"has_value": false, "id": "f2", "label": "  ", "placeholder": "PLZ"}],
    "window_title": "Antrag 12/2026"})");
  state["snippets"] = nlohmann::json::parse(kExpectedSnippets);
  EXPECT_EQ(body["state"], state);
  EXPECT_EQ(body["model"], "systemone-small");

  const nlohmann::json& questions = body["questions"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : questions.items()) {
    keys.push_back(key);
  }
  // items() walks the keys in ascending order, so this exact list also proves that nothing is
  // asked about f0.
  EXPECT_EQ(keys, (std::vector<std::string>{"f1", "f1_stored", "f2", "f2_stored"}));
  for (const char* id : {"f1", "f2"}) {
    EXPECT_EQ(questions[id]["type"], "choice");
    // Every asked field is offered all entries, since one entry may fit several fields.
    EXPECT_EQ(questions[id]["criteria"], nlohmann::json::parse(kExpectedCriteria));
    EXPECT_EQ(questions[std::string(id) + "_stored"]["type"], "noul");
    EXPECT_EQ(questions[std::string(id) + "_stored"]["criteria"],
              nlohmann::json::parse(kWantsStoredCriteria));
  }
  // The adjacent literals join into one string that is compared in full. Of this text only the
  // field id varies, so any change to the builder's wording has to be made here too.
  EXPECT_EQ(questions["f2"]["instructions"],
            "The user wants to fill the form field with id `f2` (see `fields`) in the app `app`. "
            "Which entry from `snippets` is the stored value that belongs in this field? Use the "
            "field's `label`, `placeholder` and `section`, the other fields, `window_title` and "
            "`url_host` to decide. Similar-sounding entries (for example different tax numbers) "
            "are not interchangeable. The same entry may fit several fields. An entry fits only "
            "if its whole content belongs in the field: a complete postal address does not fit a "
            "field that asks only for the street, postal code or city, and a text block does not "
            "fit a field for a code, a name or a comment. `role` AXTextField is a single line, "
            "AXTextArea allows several lines. If in doubt, answer `none`.");
  EXPECT_EQ(questions["f1_stored"]["instructions"],
            "Does the form field with id `f1` (see `fields`) expect a fixed personal or business "
            "detail (such as an ID or tax number, phone number, email address, postal address, "
            "bank detail or website) rather than free-form text?");
}

TEST(FormRequestBuilder, NoAskedFieldGivesEmptyFieldsAndQuestions) {
  FormContext form = fixtureForm();
  // Replaces the fields directly and leaves one that has only a role, so a form with fields can
  // still have none to ask about.
  form.fields = {FormField{"f0", "AXTextField", {}, {}, {}, false}};
  const nlohmann::json body = parsedBody(FormRequestBuilder::body(form, {}, "m"));
  // Both members must be present as empty containers, not null and not missing.
  EXPECT_EQ(body["state"]["fields"], nlohmann::json::array());
  EXPECT_EQ(body["questions"], nlohmann::json::object());
}

TEST(RequestBodies, NeverCarryAnEntrysValue) {
  const std::vector<Snippet> snippets = fixtureSnippets();
  const auto single = TavoRequestBuilder::body(fixtureContext(), snippets, "m");
  const auto form = FormRequestBuilder::body(fixtureForm(), snippets, "m");
  // Both texts are dereferenced below, which needs both builds to have succeeded.
  ASSERT_TRUE(single.ok() && form.ok());
  // A plain byte search is enough because the writer leaves slashes unescaped: were they escaped,
  // 12/345/67890 could be in the body and not be found.
  for (const Snippet& snippet : snippets) {
    for (const std::string* bytes : {&*single.text, &*form.text}) {
      EXPECT_EQ(bytes->find(snippet.value), std::string::npos) << snippet.id;
    }
  }
  // Besides the group's name, these words would turn up if a member for sensitivity or the storage
  // kind were ever written.
  for (const std::string* bytes : {&*single.text, &*form.text}) {
    EXPECT_EQ(bytes->find("Finanzen"), std::string::npos);  // the group
    EXPECT_EQ(bytes->find("sensitive"), std::string::npos);
    EXPECT_EQ(bytes->find("keychain"), std::string::npos);
  }
}

}  // namespace
}  // namespace textorra
