/*
 * Checks reading, writing and bounding the depth of JSON. The reader has to tell a missing member
 * from one of the wrong type and name its path in either case; the writer has to give stable text
 * or an error that names the place. The depth check works on the raw text and reports the offset
 * of the first bracket beyond the bound, and parseWithinDepth combines it with parsing.
 */
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/json/JsonDepth.h"
#include "core/json/JsonRead.h"
#include "core/json/JsonWrite.h"

namespace textorra::json {
namespace {

TEST(JsonRead, TellsMissingWrongTypeAndPresentApartWithPaths) {
  const auto document = nlohmann::json::parse(R"({
    "title": "IBAN", "count": 3, "ratio": 0.5, "big": 18446744073709551615, "flag": null,
    "tags": ["a", "b"], "mixed": ["a", 1], "inner": {"x": true}
  })");
  // The second argument is the path of the object itself; member names are appended to it in the
  // results below.
  const ObjectReader reader(document, "snippets[3]");

  EXPECT_EQ(reader.string("title").value, "IBAN");
  EXPECT_TRUE(reader.string("nope").missing());
  EXPECT_EQ(reader.string("nope").path, "snippets[3].nope");
  EXPECT_TRUE(reader.string("count").wrongType());
  EXPECT_TRUE(reader.boolean("flag").wrongType()) << "null is a value of the wrong type";

  // An integer is neither rounded nor wrapped: 0.5 is refused, and so is 2^64-1, which exceeds the
  // int64 maximum of 2^63-1. A number, in contrast, accepts whole values too, so 3 reads as 3.0.
  EXPECT_EQ(reader.integer("count").value, 3);
  EXPECT_TRUE(reader.integer("ratio").wrongType());
  EXPECT_TRUE(reader.integer("big").wrongType()) << "beyond int64";
  EXPECT_DOUBLE_EQ(*reader.number("ratio").value, 0.5);
  EXPECT_DOUBLE_EQ(*reader.number("count").value, 3.0);

  EXPECT_EQ(reader.stringArray("tags").value, (std::vector<std::string>{"a", "b"}));
  // One element of another type spoils the whole array; the texts beside it are not returned.
  EXPECT_TRUE(reader.stringArray("mixed").wrongType());

  const auto inner = reader.object("inner");
  ASSERT_TRUE(inner.present());
  EXPECT_EQ(inner.value->boolean("x").value, true);
  // The inner reader carries on the outer path, and a missing member still reports where it was
  // looked for.
  EXPECT_EQ(inner.value->boolean("y").path, "snippets[3].inner.y");
  EXPECT_EQ(elementPath("snippets", 7), "snippets[7]");
}

TEST(JsonRead, NonObjectReadsAsEmpty) {
  const auto array = nlohmann::json::parse("[1,2]");
  // An array is not searched by index: "0" is missing just as it would be in an empty object.
  EXPECT_TRUE(ObjectReader(array, "").integer("0").missing());
}

TEST(JsonWrite, WritesSortedRawUtf8WithUnescapedSlashes) {
  nlohmann::json value;
  value["z"] = "a/b";
  value["a"] = "Größe €";
  value["ä"] = 1;
  value["B"] = nlohmann::json::array({1, 2});
  const auto compact = encode(value, Layout::compact);
  ASSERT_TRUE(compact.ok()) << compact.error;
  // Keys are sorted by their bytes, not by alphabet: "B" (0x42) comes before "a" (0x61), and "ä",
  // which starts with 0xC3, comes after "z".
  EXPECT_EQ(*compact.text, R"({"B":[1,2],"a":"Größe €","z":"a/b","ä":1})");
  EXPECT_EQ(*encode(nlohmann::json{{"k", 1}}, Layout::pretty).text, "{\n  \"k\": 1\n}");
}

TEST(JsonWrite, RefusesWhatJsonCannotHold) {
  struct Case {
    const char* name;
    nlohmann::json value;
    const char* error;
  };
  // Left to itself, nlohmann's dump would write a number that is not finite as null, so the loss
  // would go unnoticed. The error names the path instead, with an index inside arrays and "value"
  // for the root.
  const Case cases[] = {
      {"infinity",
       {{"t", {{"w", std::numeric_limits<double>::infinity()}}}},
       "t.w: number is not finite"},
      {"nan in array",
       {{"list", {1.0, std::numeric_limits<double>::quiet_NaN()}}},
       "list[1]: number is not finite"},
      {"invalid utf-8", {{"title", "a\xFF"}}, "title: text is not valid UTF-8"},
      {"top-level nan", std::numeric_limits<double>::quiet_NaN(), "value: number is not finite"},
  };
  for (const auto& c : cases) {
    const auto result = encode(c.value, Layout::pretty);
    EXPECT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
  }
}

std::string nestedLists(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

TEST(JsonDepth, FindsTheFirstBracketBeyondTheBound) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t deepest;
    std::optional<std::size_t> tooDeepAt;
  };
  // Offsets count bytes from 0, so with one level too many the offending bracket stands at
  // kDeepestNesting itself. Surplus closing brackets do not push the depth below zero: in
  // "]]]]][[" the bracket at 5 is level 1 and the one at 6 is level 2. The zero byte needs the
  // explicit length, or the literal would end there.
  const Case cases[] = {
      {"at the bound", nestedLists(kDeepestNesting), kDeepestNesting, std::nullopt},
      {"one level beyond", nestedLists(kDeepestNesting + 1), kDeepestNesting, kDeepestNesting},
      {"10,000 levels", nestedLists(10'000), kDeepestNesting, kDeepestNesting},
      {"1,000,000 levels", nestedLists(1'000'000), kDeepestNesting, kDeepestNesting},
      {"objects are levels too", R"({"a": [{"b": {}}]})", 3, 13},
      {"siblings do not add up", "[[], {}, [[]]]", 3, std::nullopt},
      {"brackets in a string", R"(["[[{{"])", 1, std::nullopt},
      {"an escaped quote keeps the string open", R"(["\"[", 1])", 1, std::nullopt},
      {"an escaped backslash does not", R"(["\\", [1]])", 1, 7},
      {"surplus closing brackets", "]]]]][[", 1, 6},
      {"a zero byte ends the text", std::string("[]\0[[", 5), 1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstTooDeep(c.text, c.deepest), c.tooDeepAt) << c.name;
  }
}

TEST(JsonDepth, ParsesOnlyWhatStaysWithinTheBound) {
  EXPECT_TRUE(parseWithinDepth(nestedLists(kDeepestNesting)).is_array());
  EXPECT_TRUE(parseWithinDepth(R"({"a": "[[[["})", 1).is_object());
  // Text that is too deep and text that is not valid JSON end alike, as a discarded value, so
  // callers need a single check.
  for (const std::string& refused : {nestedLists(kDeepestNesting + 1), nestedLists(1'000'000),
                                     std::string("[1,"), std::string()}) {
    EXPECT_TRUE(parseWithinDepth(refused).is_discarded()) << refused.substr(0, 20);
  }
}

}  // namespace
}  // namespace textorra::json
