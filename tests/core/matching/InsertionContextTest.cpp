/*
 * Checks how an InsertionContext decides whether it holds usable text, how it turns into JSON and
 * back, and when two contexts are equal. The tests start from two builders, one with the optional
 * parts absent and one with them filled, and change single members from there. The round trips
 * compare through the context's own equality, so the equality test at the end also supports the
 * results before it.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/matching/InsertionContext.h"

namespace textorra {
namespace {

InsertionContext minimal() {
  return InsertionContext{"Mail",       "org.example.mail", std::nullopt,
                          std::nullopt, std::nullopt,       std::nullopt,
                          std::nullopt, std::nullopt,       false};
}

InsertionContext full() {
  return InsertionContext{"Browser",      "org.example.browser", "Kasse – Shop",
                          "shop.example", "AXTextField",         "IBAN",
                          "DE…",          "Bitte IBAN\n",        true};
}

TEST(InsertionContextTest, UsableTextComesOnlyFromTheFourDescriptiveTexts) {
  using Field = std::optional<std::string> InsertionContext::*;
  // Absent, empty and whitespace-only texts must count the same. The last one ends in a no-break
  // space, which takes two bytes in UTF-8, so looking for ASCII blanks alone would not pass.
  const std::vector<std::optional<std::string>> blanks = {std::nullopt, "", " \t\r\n\u00A0"};
  for (const Field field : {&InsertionContext::windowTitle, &InsertionContext::fieldLabel,
                            &InsertionContext::fieldPlaceholder, &InsertionContext::nearbyText}) {
    for (const auto& blank : blanks) {
      InsertionContext context = minimal();
      // Host, role and secure flag are filled in so that the false result below shows they do not
      // count as usable text.
      context.urlHost = "example.org";
      context.fieldRole = "AXTextField";
      context.isSecureField = true;
      context.*field = blank;
      EXPECT_FALSE(context.hasUsableText());
      context.*field = "  x ";
      EXPECT_TRUE(context.hasUsableText());
    }
  }
}

// Absent optionals are left out of the JSON instead of being written as null, while the flag is
// written even when it is false.
TEST(InsertionContextTest, MinimalContextEncodesThreeMembers) {
  EXPECT_EQ(minimal().toJson(), nlohmann::json::parse(
                                    R"({"appName":"Mail","bundleID":"org.example.mail",
                                        "isSecureField":false})"));
}

TEST(InsertionContextTest, DecodingWhatWasEncodedGivesAnEqualContext) {
  for (const InsertionContext& context : {minimal(), full()}) {
    EXPECT_EQ(InsertionContext::fromJson(context.toJson()), context);
  }
  // An empty text must come back as empty and not as absent; equality treats the two as different,
  // so a decoder that dropped empty strings would fail here.
  InsertionContext emptyTexts = minimal();
  emptyTexts.windowTitle = "";
  emptyTexts.nearbyText = "";
  EXPECT_EQ(InsertionContext::fromJson(emptyTexts.toJson()), emptyTexts);
}

// A missing or null flag decodes to false, and a member with an unknown name is ignored whatever
// its type.
TEST(InsertionContextTest, DecodingReadsAbsentAndNullAsNothing) {
  EXPECT_EQ(InsertionContext::fromJson(
                nlohmann::json::parse(R"({"appName":"Mail","bundleID":"org.example.mail"})")),
            minimal());
  EXPECT_EQ(InsertionContext::fromJson(nlohmann::json::parse(
                R"({"appName":"Mail","bundleID":"org.example.mail","windowTitle":null,
                    "nearbyText":null,"isSecureField":null,"unknown":[1]})")),
            minimal());
}

TEST(InsertionContextTest, DecodingFailsOnMissingRequiredOrWrongTypes) {
  // Both names are required and must be strings; optional members may be missing but not of
  // another type, so the string "true" is not accepted as a flag. The last input is valid JSON but
  // not an object.
  const char* const refused[] = {
      R"({"appName":"Mail"})",
      R"({"bundleID":"org.example.mail"})",
      R"({"appName":null,"bundleID":"b"})",
      R"({"appName":"a","bundleID":7})",
      R"({"appName":"a","bundleID":"b","fieldLabel":3})",
      R"({"appName":"a","bundleID":"b","urlHost":false})",
      R"({"appName":"a","bundleID":"b","isSecureField":"true"})",
      R"(["a","b"])",
  };
  for (const char* text : refused) {
    std::string error;
    EXPECT_EQ(InsertionContext::fromJson(nlohmann::json::parse(text), &error), std::nullopt)
        << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(InsertionContextTest, EqualityTellsAbsentFromEmptyAndComparesTheFlag) {
  InsertionContext secure = minimal();
  secure.isSecureField = true;
  EXPECT_NE(secure, minimal());
  InsertionContext emptyLabel = minimal();
  emptyLabel.fieldLabel = "";
  EXPECT_NE(emptyLabel, minimal());
  EXPECT_EQ(full(), full());
}

}  // namespace
}  // namespace textorra
