/*
 * Fixes three limits as a plain value: their defaults, their JSON form and what the decoder turns
 * down. toJson feeds json::encode, and the resulting text is parsed again for fromJson.
 */
#include <limits>

#include <gtest/gtest.h>

#include "core/json/JsonWrite.h"
#include "core/matching/TavoThresholds.h"

namespace textorra {
namespace {

TEST(TavoThresholdsTest, StandardValues) {
  EXPECT_EQ(TavoThresholds::standard, (TavoThresholds{0.6, 0.7, 0.3}));
  EXPECT_EQ(TavoThresholds{}, TavoThresholds::standard);
}

TEST(TavoThresholdsTest, EncodesExactlyTheThreeMembersAndReadsThemBack) {
  // Members are given in the order wantsStored, confidence, minProbability, while the encoded keys
  // come out sorted by name. Values outside 0 to 1 are neither clamped nor refused.
  const TavoThresholds thresholds{1.5, -0.25, 0};
  const auto encoded = json::encode(thresholds.toJson(), json::Layout::compact);
  ASSERT_TRUE(encoded.ok());
  EXPECT_EQ(*encoded.text, R"({"confidence":-0.25,"minProbability":0.0,"wantsStored":1.5})");
  EXPECT_EQ(TavoThresholds::fromJson(nlohmann::json::parse(*encoded.text)), thresholds);
}

TEST(TavoThresholdsTest, DecodingNeedsAllThreeNumbers) {
  const char* const refused[] = {
      R"({"wantsStored":0.6,"confidence":0.7})",
      R"({"wantsStored":0.6,"confidence":0.7,"minProbability":"0.3"})",
      R"({"wantsStored":0.6,"confidence":null,"minProbability":0.3})",
      R"([0.6,0.7,0.3])",
      R"(0.6)",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(TavoThresholds::fromJson(nlohmann::json::parse(text)).has_value()) << text;
  }
  // Whole numbers count as numbers, and an unknown key is ignored.
  EXPECT_EQ(TavoThresholds::fromJson(nlohmann::json::parse(
                R"({"wantsStored":1,"confidence":0,"minProbability":0.5,"extra":true})")),
            (TavoThresholds{1, 0, 0.5}));
}

TEST(TavoThresholdsTest, NonFiniteValuesCannotBeEncoded) {
  // JSON has no infinity, so encode reports a failure.
  const TavoThresholds thresholds{std::numeric_limits<double>::infinity(), 0.7, 0.3};
  EXPECT_FALSE(json::encode(thresholds.toJson(), json::Layout::compact).ok());
}

}  // namespace
}  // namespace textorra
