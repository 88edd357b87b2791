// The picker over a web form in Firefox: the entry that fits the page field's label comes
// first and Return pastes it into the page.
#include <optional>
#include <string>

#include <X11/keysym.h>

#include "tests/contract/AccessibilityReading.h"
#include "tests/e2e/walk/Walk.h"
#include "tests/fixtures/webpage/FirefoxPage.h"

namespace textorra::e2e {
namespace {

// Firefox's first start in a fresh profile takes a while.
constexpr int kFirefoxStartMs = 60000;

using FirefoxRoad = WalkRoad;

TEST_F(FirefoxRoad, TheFieldsLabelRanksItsEntryFirstAndReturnPastesIt) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"},
    {"id": "plz", "title": "PLZ", "tags": ["postleitzahl"], "value": "50667"},
    {"id": "name", "title": "Name", "tags": ["name", "vollständiger name"],
     "value": "Erika Mustermann"}]})");
  startProgram();
  FirefoxPage page;
  // The page's field "Vollständiger Name" has the focus once it is loaded.
  ASSERT_TRUE(waitForFocusedWindow("Bestellung", kFirefoxStartMs));

  chord({XK_Control_L, XK_space});
  ASSERT_TRUE(waitForFocusedWindow("Textorra"));
  ASSERT_TRUE(waitForShown("\"Name\" in the first row", [](const auto& elements) {
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
      if (elements[i].role == "AXList" && elements[i].title == "Einträge") {
        return elements[i + 1].title.starts_with("Name");
      }
    }
    return false;
  })) << "the field's label ranks it first";
  press(XK_Return);

  std::optional<std::string> value;
  EXPECT_TRUE(within(kWaitMs,
                     [&] {
                       const auto field = contract::elementOf(ax, ax.application(page.pid()),
                                                              "AXFocusedUIElement");
                       value = field ? contract::textOf(ax, *field, "AXValue") : std::nullopt;
                       return value == "Erika Mustermann";
                     }))
      << "the page's field holds \"" << value.value_or("(nothing)") << "\"";
}

}  // namespace
}  // namespace textorra::e2e
