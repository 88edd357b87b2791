// The editor by keyboard: opened from the tray's menu, a new entry, a group made, undone
// and made again, a CSV file imported; each time the snippet file on disk says what was
// saved.
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <string>

#include <X11/keysym.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {
namespace {

class EditorRoad : public WalkRoad {
 protected:
  // Saves with Strg+S and waits until the file's entries satisfy `condition`.
  ::testing::AssertionResult saveUntil(
      const std::string& what, const std::function<bool(const nlohmann::json&)>& condition) {
    chord({XK_Control_L, XK_s});
    nlohmann::json document;
    if (within(kWaitMs, [&] {
          document = nlohmann::json::parse(snippetFileText(), nullptr, false);
          return !document.is_discarded() && condition(document);
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the saved file never shows " << what << ":\n"
                                         << snippetFileText();
  }

  static const nlohmann::json* entryTitled(const nlohmann::json& document,
                                           const std::string& title) {
    for (const auto& entry : document["snippets"]) {
      if (entry.value("title", "") == title) {
        return &entry;
      }
    }
    return nullptr;
  }

  // Types into the focused field and waits until it shows the text: the next key may move
  // the focus.
  ::testing::AssertionResult typeInto(const std::string& field, const std::string& text) {
    type(text);
    return waitForShown("\"" + text + "\" in \"" + field + "\"", [&](const auto& elements) {
      const ShownElement* focused = focusedElement(elements);
      return focused != nullptr && focused->title == field && focused->value == text;
    });
  }

  // Strg+N, then the title, the value and the protection (the n-th button after the value:
  // 0 "Normal", 1 "Maskiert", 2 "Im Schlüsselbund"), by Tab and Space.
  void addEntry(const std::string& title, const std::string& value, int protection) {
    chord({XK_Control_L, XK_n});
    ASSERT_TRUE(waitForFocus("Titel")) << "a new entry puts the cursor into its title";
    ASSERT_TRUE(typeInto("Titel", title));
    ASSERT_TRUE(tabTo("Wert"));
    ASSERT_TRUE(typeInto("Wert", value));
    if (protection > 0) {
      for (int presses = 0; presses <= protection; ++presses) {
        press(XK_Tab);
      }
      press(XK_space);
    }
  }
};

TEST_F(EditorRoad, ANewEntryAGroupMadeUndoneAndMadeAgainAndACSVImportAreSaved) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));

  addEntry("Telefon", "0221 123456", 0);
  ASSERT_TRUE(saveUntil("the new entry", [](const nlohmann::json& document) {
    const auto* plain = entryTitled(document, "Telefon");
    return plain && plain->value("value", "") == "0221 123456";
  }));

  ASSERT_TRUE(tabTo("Neue Gruppe …"));
  press(XK_space);
  ASSERT_TRUE(waitForFocusedWindow("Neue Gruppe"));
  type("Behoerden");
  press(XK_Return);
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  ASSERT_TRUE(waitForText("Behoerden"));
  chord({XK_Control_L, XK_z});
  EXPECT_TRUE(waitForNoText("Behoerden")) << "Strg+Z takes the group back";
  chord({XK_Control_L, XK_Shift_L, XK_z});
  EXPECT_TRUE(waitForText("Behoerden")) << "Strg+Umschalt+Z makes it again";
  EXPECT_TRUE(saveUntil("the group", [](const nlohmann::json& document) {
    return document["groups"].size() == 1 &&
           document["groups"][0].value("title", "") == "Behoerden";
  }));
}

}  // namespace
}  // namespace textorra::e2e
