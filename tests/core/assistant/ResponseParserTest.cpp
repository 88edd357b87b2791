/*
 * Feeds literal response bodies to the parser for a single field and the parser for a whole form,
 * and compares the suggestion or error that comes back. Both tell two kinds of trouble apart: a
 * value of the wrong shape anywhere spoils the whole body, while an answer that is merely absent
 * or incomplete has its own message. They differ in strictness, as the single parser needs both of
 * its answers and the form parser keeps whichever fields are complete.
 */
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/assistant/FormResponseParser.h"
#include "core/assistant/TavoResponseParser.h"

namespace textorra {
namespace {

// These reasons end up in the message shown to the user, so the tests compare them word for word.
constexpr const char* kNotJson = "kein gültiges JSON";
constexpr const char* kNoBest = "Antwort auf \"best\" fehlt";
constexpr const char* kNoWantsStored = "Antwort auf \"wants_stored\" fehlt";

TEST(TavoResponseParser, ReadsACompleteAnswer) {
  // Shows what is tolerated: unknown members, a null where a number is optional, a type with an
  // unexpected name and an additional answer that has nothing but its type.
  const auto result = TavoResponseParser::parse(R"({"answers":{
      "best":{"type":"choice","choice":"none","probabilities":{"none":0.8,"iban":0.2},
              "confidence":0.9,"noul":null,"extra":[1]},
      "wants_stored":{"type":"whatever","noul":0.1},
      "other":{"type":"noul"}},"id":"abc"})");
  ASSERT_TRUE(std::holds_alternative<TavoSuggestion>(result));
  // The values are the choice, its probabilities, the confidence and last the number from
  // "wants_stored".
  EXPECT_EQ(std::get<TavoSuggestion>(result),
            (TavoSuggestion{"none", {{"none", 0.8}, {"iban", 0.2}}, 0.9, 0.1}));
}

// The answer carries what the service sent; the suggestion policy judges the numbers.
TEST(TavoResponseParser, NumbersOutsideZeroToOneAreKeptAsSent) {
  const auto result = TavoResponseParser::parse(R"({"answers":{
      "best":{"type":"choice","choice":"a","probabilities":{"a":1.5,"b":-0.1,"c":1e300},
              "confidence":-2},
      "wants_stored":{"type":"noul","noul":7}}})");
  ASSERT_TRUE(std::holds_alternative<TavoSuggestion>(result));
  EXPECT_EQ(std::get<TavoSuggestion>(result),
            (TavoSuggestion{"a", {{"a", 1.5}, {"b", -0.1}, {"c", 1e300}}, -2, 7}));
}

TEST(TavoResponseParser, RejectionsAndTheirMessages) {
  // Two complete answers as building blocks, so that a row breaks one thing and leaves the rest
  // intact.
  const std::string wantsStored = R"("wants_stored":{"type":"noul","noul":0.7})";
  const std::string best =
      R"("best":{"type":"choice","choice":"iban","probabilities":{"iban":0.9},"confidence":0.8})";
  struct Case {
    const char* name;
    std::string body;
    const char* reason;
  };
  // The shape of the whole body is judged before completeness: the row with 1e999, which no double
  // can hold, also lacks both full answers but is still reported as invalid JSON. An answer nobody
  // asked for is checked as well. After that comes "best", then "wants_stored", and an answer
  // counts as missing if one of its needed members is.
  const Case cases[] = {
      {"empty body", "", kNotJson},
      {"not JSON", "<html>", kNotJson},
      {"no answers", R"({"result":{}})", kNotJson},
      {"answers null", R"({"answers":null})", kNotJson},
      {"answers an array", R"({"answers":[]})", kNotJson},
      {"answer without type", "{\"answers\":{" + best + "," + wantsStored + ",\"x\":{}}}",
       kNotJson},
      {"confidence a string",
       R"({"answers":{"best":{"type":"choice","choice":"a","probabilities":{},"confidence":"hoch"},)" +
           wantsStored + "}}",
       kNotJson},
      {"probability null",
       R"({"answers":{"best":{"type":"choice","choice":"a","probabilities":{"a":null},"confidence":1},)" +
           wantsStored + "}}",
       kNotJson},
      {"unasked answer of the wrong type",
       "{\"answers\":{" + best + "," + wantsStored + R"(,"x":{"type":"noul","noul":"ja"}}})",
       kNotJson},
      {"number too large for a double", "{\"answers\":{\"best\":{\"type\":\"c\",\"noul\":1e999}}}",
       kNotJson},
      {"no best", "{\"answers\":{" + wantsStored + "}}", kNoBest},
      {"best without confidence, wants_stored complete",
       R"({"answers":{"best":{"type":"choice","choice":"a","probabilities":{"a":1}},)" +
           wantsStored + "}}",
       kNoBest},
      {"best without choice",
       R"({"answers":{"best":{"type":"choice","probabilities":{"a":1},"confidence":1},)" +
           wantsStored + "}}",
       kNoBest},
      {"no wants_stored", "{\"answers\":{" + best + "}}", kNoWantsStored},
      {"wants_stored without noul",
       "{\"answers\":{" + best + R"(,"wants_stored":{"type":"noul","choice":"true"}}})",
       kNoWantsStored},
  };
  for (const Case& c : cases) {
    const auto result = TavoResponseParser::parse(c.body);
    // Must hold before the next line, as std::get throws when the variant holds the other type.
    ASSERT_TRUE(std::holds_alternative<TavoError>(result)) << c.name;
    EXPECT_EQ(std::get<TavoError>(result), TavoError::invalidResponse(c.reason)) << c.name;
  }
  // The introductory words come from userMessage(), so a reason must not contain them.
  EXPECT_EQ(TavoError::invalidResponse(kNotJson).userMessage(),
            "Unerwartete Antwort: kein gültiges JSON");
}

using FormResult = std::variant<std::map<std::string, TavoSuggestion>, TavoError>;

// Takes the map out of a result. On an error it records a failure and returns an empty map, so the
// calling test goes on to its comparison instead of ending in an exception from std::get.
std::map<std::string, TavoSuggestion> suggestions(const FormResult& result) {
  const bool isMap = std::holds_alternative<std::map<std::string, TavoSuggestion>>(result);
  EXPECT_TRUE(isMap);
  const auto* map = std::get_if<std::map<std::string, TavoSuggestion>>(&result);
  return map == nullptr ? std::map<std::string, TavoSuggestion>{} : *map;
}

TEST(FormResponseParser, KeepsTheFieldsWithCompleteAnswers) {
  // Here the type may be absent or even a number, unlike in the parser for a single field. f2 has
  // no stored answer and f9 is not among the requested ids.
  const std::string body = R"({"answers":{
      "f0":{"choice":"iban","probabilities":{"iban":0.9},"confidence":0.8},
      "f0_stored":{"noul":0.7},
      "f1":{"type":"choice","choice":"none","probabilities":{},"confidence":0.6},
      "f1_stored":{"type":3,"noul":0.2},
      "f2":{"choice":"plz","probabilities":{"plz":1},"confidence":1},
      "f3":{"choice":"ort","probabilities":{"ort":1},"confidence":1.2},
      "f3_stored":{"noul":1},
      "f9":{"choice":"x","probabilities":{},"confidence":1},"f9_stored":{"noul":1}}})";
  // f2 and f9 drop out without an error. f1 stays although its probabilities are empty, and f3
  // keeps its confidence of 1.2 unchanged.
  EXPECT_EQ(suggestions(FormResponseParser::parse(body, {"f0", "f1", "f2", "f3"})),
            (std::map<std::string, TavoSuggestion>{
                {"f0", {"iban", {{"iban", 0.9}}, 0.8, 0.7}},
                {"f1", {"none", {}, 0.6, 0.2}},
                {"f3", {"ort", {{"ort", 1}}, 1.2, 1}},
            }));
}

TEST(FormResponseParser, Rejections) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> fieldIDs;
    const char* reason;
  };
  // A wrong type rejects everything, even in an answer to f7 that was not requested. Missing
  // answers become an error only when no requested field is complete; if one were, it would be
  // returned alone.
  const Case cases[] = {
      {"not JSON", "", {"f0"}, kNotJson},
      {"confidence a string",
       R"({"answers":{"f0":{"choice":"a","probabilities":{},"confidence":"1"},"f0_stored":{"noul":1}}})",
       {"f0"},
       kNotJson},
      {"wrong type in an unasked answer",
       R"({"answers":{"f0":{"choice":"a","probabilities":{},"confidence":1},"f0_stored":{"noul":1},
          "f7":{"choice":7}}})",
       {"f0"},
       kNotJson},
      {"an answer that is not an object", R"({"answers":{"f0":"iban"}})", {"f0"}, kNotJson},
      {"answers only to unasked questions",
       R"({"answers":{"f5":{"choice":"a","probabilities":{},"confidence":1},"f5_stored":{"noul":1}}})",
       {"f0", "f1"},
       "keine Antworten für die Felder"},
      {"stored answer missing",
       R"({"answers":{"f0":{"choice":"a","probabilities":{},"confidence":1}}})",
       {"f0"},
       "keine Antworten für die Felder"},
  };
  for (const Case& c : cases) {
    const auto result = FormResponseParser::parse(c.body, c.fieldIDs);
    ASSERT_TRUE(std::holds_alternative<TavoError>(result)) << c.name;
    EXPECT_EQ(std::get<TavoError>(result), TavoError::invalidResponse(c.reason)) << c.name;
  }
}

TEST(FormResponseParser, NoAskedFieldGivesAnEmptyMap) {
  // With no ids requested, an empty result is a success and not the "keine Antworten" error.
  EXPECT_TRUE(suggestions(FormResponseParser::parse(R"({"answers":{}})", {})).empty());
  // The "answers" object itself is still required.
  EXPECT_TRUE(std::holds_alternative<TavoError>(FormResponseParser::parse("{}", {})));
}

}  // namespace
}  // namespace textorra
