/*
 * Checks how a FormContext limits its fields, when it suggests filling a form, which fields have
 * usable text, and how it is written to and read from JSON. Forms come from FormContext::capped,
 * with fields made by emptyFields or written out by hand. The table tests run their rows through
 * one loop and attach the row's name to a failure. Reading is tested against both the writer's own
 * output and malformed input, where the error text must name the member by its path. The tests
 * share no state.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/assistant/FormContext.h"

namespace textorra {
namespace {

// Ids count up from f0, so the id of the last kept field shows which end was cut: 40 kept from the
// front end in f39. All fields have a label and no value.
std::vector<FormField> emptyFields(std::size_t count) {
  std::vector<FormField> fields;
  for (std::size_t index = 0; index < count; ++index) {
    fields.push_back(FormField{"f" + std::to_string(index), "AXTextField", "Feld", {}, {}, false});
  }
  return fields;
}

TEST(FormContext, CappedKeepsTheFirstFortyFields) {
  struct Case {
    const char* name;
    std::size_t found;
    bool truncated;
    std::size_t kept;
    bool wasCapped;
  };
  // The flag is more than "over forty": 3 fields with reading stopped early are all kept, yet the
  // form counts as capped because more may exist. Exactly 40 is still complete.
  const Case cases[] = {
      {"41 found", 41, false, 40, true},
      {"exactly 40", 40, false, 40, false},
      {"3, reading stopped early", 3, true, 3, true},
      {"none", 0, false, 0, false},
  };
  for (const Case& c : cases) {
    const FormContext form = FormContext::capped("Formular", "org.example.form", "Antrag",
                                                 std::nullopt, emptyFields(c.found), c.truncated);
    ASSERT_EQ(form.fields.size(), c.kept) << c.name;
    EXPECT_EQ(form.wasCapped, c.wasCapped) << c.name;
    // back() on an empty vector is undefined, so the row without fields skips this check.
    if (c.kept > 0) {
      EXPECT_EQ(form.fields.back().id, "f" + std::to_string(c.kept - 1)) << c.name;
    }
    EXPECT_EQ(form.appName, "Formular");
    EXPECT_EQ(form.windowTitle, "Antrag");
  }
}

TEST(FormContext, SuggestsFormFillFromTwoEmptyFields) {
  std::vector<FormField> fields = emptyFields(6);
  // Starting at 1 leaves f0 as the one empty field of six, which is below the threshold. Emptying
  // f3 further down makes it two.
  for (std::size_t index = 1; index < fields.size(); ++index) {
    fields[index].hasValue = true;
  }
  FormContext form = FormContext::capped("A", "a", {}, {}, fields, false);
  EXPECT_FALSE(form.suggestsFormFill());
  form.fields[3].hasValue = false;
  EXPECT_TRUE(form.suggestsFormFill());
}

TEST(FormContext, UsableTextIgnoresRoleIdAndBlanks) {
  struct Case {
    const char* name;
    FormField field;
    bool usable;
  };
  // The initializers run id, role, label, placeholder, section, hasValue. One non-blank text among
  // label, placeholder and section is enough, even beside a blank label. The no-break space is two
  // bytes in UTF-8, so a blank test that knows only ASCII would wrongly accept the last row.
  const Case cases[] = {
      {"blank label, role only", {"f0", "AXTextField", " \t\n", {}, {}, false}, false},
      {"nothing but a role", {"f0", "AXTextField", {}, {}, {}, false}, false},
      {"only a section", {"f0", {}, {}, {}, "Rechnungsadresse", false}, true},
      {"blank label, placeholder", {"f0", {}, "  ", "PLZ", {}, false}, true},
      {"no-break space only", {"f0", {}, "\u00a0", {}, {}, false}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.field.hasUsableText(), c.usable) << c.name;
  }
}

TEST(FormContext, JsonLeavesAbsentTextsOutAndReadsBack) {
  const FormContext form =
      FormContext::capped("Browser", "org.example.browser", std::nullopt, "amt.example",
                          {FormField{"f0", "AXTextField", {}, "Name", {}, false},
                           FormField{"f1", {}, "IBAN", {}, "Bank/Konto", true}},
                          false);
  const nlohmann::json json = form.toJson();
  // Parsed values are compared, so member order plays no part here. Absent texts must be missing
  // rather than null: f0 has no label or section, f1 no role.
  EXPECT_EQ(json, nlohmann::json::parse(R"({
      "appName": "Browser", "bundleID": "org.example.browser", "urlHost": "amt.example",
      "wasCapped": false,
      "fields": [
        {"id": "f0", "role": "AXTextField", "placeholder": "Name", "hasValue": false},
        {"id": "f1", "label": "IBAN", "section": "Bank/Konto", "hasValue": true}]})"));
  EXPECT_FALSE(json.contains("windowTitle"));
  EXPECT_EQ(FormContext::fromJson(json), form);
}

TEST(FormContext, JsonReadingRequiresTheAlwaysWrittenMembers) {
  const std::string valid =
      R"({"appName":"A","bundleID":"a","fields":[{"id":"f0","hasValue":false}],"wasCapped":true})";
  // The smallest complete input has to be readable first; otherwise the rejections below could
  // come from something else they share.
  ASSERT_TRUE(FormContext::fromJson(nlohmann::json::parse(valid)));

  struct Case {
    const char* name;
    const char* json;
    const char* error;  // empty: the reading succeeds
  };
  // Null counts as absent for an optional text, but another type is an error. Messages give the
  // full path with the index, such as fields[0].hasValue, so a fault can be found within a long
  // list.
  const Case cases[] = {
      {"optional texts null", R"({"appName":"A","bundleID":"a","windowTitle":null,
         "fields":[{"id":"f0","label":null,"hasValue":false}],"wasCapped":false})",
       ""},
      {"no fields", R"({"appName":"A","bundleID":"a","wasCapped":false})",
       "missing member \"fields\""},
      {"no wasCapped", R"({"appName":"A","bundleID":"a","fields":[]})",
       "missing member \"wasCapped\""},
      {"field without hasValue",
       R"({"appName":"A","bundleID":"a","fields":[{"id":"f0"}],"wasCapped":false})",
       "missing member \"fields[0].hasValue\""},
      {"field label a number",
       R"({"appName":"A","bundleID":"a","fields":[{"id":"f0","label":3,"hasValue":false}],
         "wasCapped":false})",
       "\"fields[0].label\" is not a string"},
      {"wasCapped a string", R"({"appName":"A","bundleID":"a","fields":[],"wasCapped":"no"})",
       "\"wasCapped\" is not a Boolean"},
      {"fields an object", R"({"appName":"A","bundleID":"a","fields":{},"wasCapped":false})",
       "\"fields\" is not an array"},
      {"not an object", R"([])", "not a JSON object"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto form = FormContext::fromJson(nlohmann::json::parse(c.json), &error);
    // A result and an error exclude each other: on success the error string stays empty, on
    // failure there is no form.
    EXPECT_EQ(form.has_value(), std::string(c.error).empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

}  // namespace
}  // namespace textorra
