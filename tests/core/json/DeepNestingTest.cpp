// Every reader of outside JSON takes lists and objects up to the nesting bound and refuses
// deeper ones as it refuses any document it cannot use, without crashing. Each reader is
// tried at the bound, one level beyond it, and 10,000 and 1,000,000 levels deep.

#include <cstddef>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/assistant/FormContext.h"
#include "core/assistant/FormResponseParser.h"
#include "core/assistant/TavoResponseParser.h"
#include "core/json/JsonDepth.h"
#include "core/matching/InsertionContext.h"
#include "core/picker/UsageStore.h"
#include "core/services/AppSettings.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempFolder.h"

namespace textorra {
namespace {

std::string nestedLists(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// Lists that bring a document whose other members stand `around` levels deep exactly to
// the bound.
std::size_t listsToTheBound(std::size_t around) {
  return json::kDeepestNesting - around;
}

// Lists that take it one level beyond the bound, and far beyond.
std::vector<std::size_t> listsBeyond(std::size_t around) {
  return {listsToTheBound(around) + 1, 10'000, 1'000'000};
}

TEST(DeepNesting, UsageFile) {
  testing::TempFolder folder;
  const auto file = folder / "usage.json";
  testing::ManualScheduler scheduler;
  const testing::ManualClock clock(scheduler);
  // The file's object and the entry's are two levels; the entry's unknown keys are ignored.
  const auto writeWith = [&](std::size_t lists) {
    std::ofstream(file, std::ios::binary)
        << R"({"iban": {"count": 2, "lastUsed": 0, "x": )" + nestedLists(lists) + "}}";
  };
  writeWith(listsToTheBound(2));
  EXPECT_EQ(UsageStore(file, clock).entries().at("iban").count, 2);
  for (const std::size_t lists : listsBeyond(2)) {
    writeWith(lists);
    EXPECT_TRUE(UsageStore(file, clock).entries().empty()) << lists;
  }
}

TEST(DeepNesting, AssistantAnswers) {
  // The answer's object, "answers" and the answer are three levels; other keys are ignored.
  const auto single = [](std::size_t lists) {
    return R"({"answers": {"best": {"type": "choice", "choice": "a", "probabilities": {"a": 1},
               "confidence": 1, "x": )" +
           nestedLists(lists) + R"(}, "wants_stored": {"type": "noul", "noul": 1}}})";
  };
  const auto form = [](std::size_t lists) {
    return R"({"answers": {"f0": {"choice": "a", "probabilities": {}, "confidence": 1, "x": )" +
           nestedLists(lists) + R"(}, "f0_stored": {"noul": 1}}})";
  };
  EXPECT_TRUE(std::holds_alternative<TavoSuggestion>(
      TavoResponseParser::parse(single(listsToTheBound(3)))));
  const auto formAnswers = FormResponseParser::parse(form(listsToTheBound(3)), {"f0"});
  ASSERT_TRUE((std::holds_alternative<std::map<std::string, TavoSuggestion>>(formAnswers)));
  EXPECT_EQ((std::get<std::map<std::string, TavoSuggestion>>(formAnswers).size()), 1u);

  const TavoError notJson = TavoError::invalidResponse("kein gültiges JSON");
  for (const std::size_t lists : listsBeyond(3)) {
    const auto singleResult = TavoResponseParser::parse(single(lists));
    ASSERT_TRUE(std::holds_alternative<TavoError>(singleResult)) << lists;
    EXPECT_EQ(std::get<TavoError>(singleResult), notJson) << lists;
    const auto formResult = FormResponseParser::parse(form(lists), {"f0"});
    ASSERT_TRUE(std::holds_alternative<TavoError>(formResult)) << lists;
    EXPECT_EQ(std::get<TavoError>(formResult), notJson) << lists;
  }
}

TEST(DeepNesting, StoredThresholds) {
  // The thresholds' object is one level; unknown members are ignored.
  const auto settingsWith = [](std::size_t lists) {
    testing::FakeDefaultsStore defaults;
    defaults.values[std::string(AppSettings::kThresholdsKey)] = DefaultsValue{
        DefaultsData{R"({"wantsStored": 0.1, "confidence": 0.2, "minProbability": 0.3, "x": )" +
                     nestedLists(lists) + "}"}};
    return *AppSettings(defaults).thresholds;
  };
  EXPECT_EQ(settingsWith(listsToTheBound(1)), (TavoThresholds{0.1, 0.2, 0.3}));
  for (const std::size_t lists : listsBeyond(1)) {
    EXPECT_EQ(settingsWith(lists), TavoThresholds::standard) << lists;
  }
}

// Lists inside each other as a tree, built without a text to parse.
nlohmann::json nestedListTree(std::size_t levels) {
  nlohmann::json tree = nlohmann::json::array();
  for (std::size_t level = 1; level < levels; ++level) {
    nlohmann::json outer = nlohmann::json::array();
    outer.push_back(std::move(tree));
    tree = std::move(outer);
  }
  return tree;
}

// The contexts read trees that others parsed: a deep member is one of the wrong type. Trees
// that deep are moved, never copied: copying one recurses.
TEST(DeepNesting, ContextsRefuseADeepMemberAsOfTheWrongType) {
  for (const std::size_t lists : {std::size_t{10'000}, std::size_t{1'000'000}}) {
    nlohmann::json insertion = {{"appName", "Mail"}, {"bundleID", "org.example.Mail"}};
    insertion["windowTitle"] = nestedListTree(lists);
    EXPECT_FALSE(InsertionContext::fromJson(insertion)) << lists;

    nlohmann::json field = {{"id", "f0"}, {"hasValue", false}};
    field["label"] = nestedListTree(lists);
    nlohmann::json form = {{"appName", "Mail"},
                           {"bundleID", "org.example.Mail"},
                           {"fields", nlohmann::json::array()},
                           {"wasCapped", false}};
    form["fields"].push_back(std::move(field));
    EXPECT_FALSE(FormContext::fromJson(form)) << lists;
  }
}

}  // namespace
}  // namespace textorra
