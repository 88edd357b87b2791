// The editor by keyboard: opened from the tray's menu, a new entry, a group made, undone
// and made again; an entry left without a title that holds up nothing else and is asked
// about before closing and quitting; the search by keys alone; a CSV file imported. Each
// time the snippet file on disk says what was saved.
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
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

TEST_F(EditorRoad, AnEntryWithoutTitleHoldsUpNothingIsAskedAboutAndNothingIsLostAtQuit) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));

  // A new entry, left without a title: said at its title, not as a save problem.
  chord({XK_Control_L, XK_n});
  ASSERT_TRUE(waitForFocus("Titel"));
  EXPECT_TRUE(waitForText("Titel fehlt"));
  EXPECT_TRUE(waitForFocusedWindow("Snippets bearbeiten – Gespeichert bis auf einen Eintrag"));
  EXPECT_TRUE(waitForNoText("Nicht gespeichert"));
  ASSERT_TRUE(tabTo("Wert"));
  ASSERT_TRUE(typeInto("Wert", "0221 123456"));

  // Another entry's keywords are saved all the same.
  ASSERT_TRUE(tabTo("Einträge", true));
  press(XK_Home);
  ASSERT_TRUE(waitForShown("Grussformel in the form", [](const auto& elements) {
    return std::any_of(elements.begin(), elements.end(), [](const ShownElement& element) {
      return element.title == "Titel" && element.value == "Grussformel";
    });
  }));
  ASSERT_TRUE(tabTo("Stichworte"));
  ASSERT_TRUE(typeInto("Stichworte", "gruss, mail"));
  EXPECT_TRUE(
      within(kWaitMs,
             [&] {
               const auto document = nlohmann::json::parse(snippetFileText(), nullptr, false);
               const auto* gruss =
                   document.is_discarded() ? nullptr : entryTitled(document, "Grussformel");
               return gruss != nullptr && gruss->value("tags", nlohmann::json::array()).size() == 2;
             }))
      << "the autosave stored the keywords:\n"
      << snippetFileText();

  // Closing asks; going back puts the keyboard into the missing title.
  chord({XK_Control_L, XK_w});
  ASSERT_TRUE(waitForFocusedWindow("„Ohne Titel“ ist noch nicht gespeichert"));
  press(XK_Return);
  ASSERT_TRUE(waitForFocus("Titel"));
  ASSERT_TRUE(typeInto("Titel", "Telefon"));
  EXPECT_TRUE(saveUntil("the titled entry", [](const nlohmann::json& document) {
    const auto* telefon = entryTitled(document, "Telefon");
    return telefon != nullptr && telefon->value("value", "") == "0221 123456";
  }));

  // Quitting from the tray asks the same while an entry waits for its title.
  chord({XK_Control_L, XK_n});
  ASSERT_TRUE(waitForFocus("Titel"));
  ASSERT_TRUE(tabTo("Wert"));
  ASSERT_TRUE(typeInto("Wert", "0221 654321"));
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::quit));
  ASSERT_TRUE(waitForFocusedWindow("„Ohne Titel“ ist noch nicht gespeichert"));
  press(XK_Return);
  ASSERT_TRUE(waitForFocus("Titel"));
  ASSERT_TRUE(typeInto("Titel", "Festnetz"));
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::quit));
  EXPECT_TRUE(program.waitForEnd(kWaitMs)) << "with every entry titled, quitting asks nothing";

  const auto saved = nlohmann::json::parse(snippetFileText(), nullptr, false);
  ASSERT_FALSE(saved.is_discarded()) << snippetFileText();
  const auto* festnetz = entryTitled(saved, "Festnetz");
  ASSERT_NE(festnetz, nullptr) << "nothing is lost at quit:\n" << snippetFileText();
  EXPECT_EQ(festnetz->value("value", ""), "0221 654321");
  EXPECT_NE(entryTitled(saved, "Telefon"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(program.dataFolder() / "snippets.unsaved.json"));
}

// The tray's quit while the editor asks about an entry without a title: the question comes
// to the front, and after "Verwerfen" the quit goes on.
TEST_F(EditorRoad, AQuitAskedForWhileTheEditorAsksGoesOnAfterVerwerfen) {
  const std::string snippets = R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})";
  program.writeSnippets(snippets);
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  chord({XK_Control_L, XK_n});
  ASSERT_TRUE(waitForFocus("Titel"));
  ASSERT_TRUE(tabTo("Wert"));
  ASSERT_TRUE(typeInto("Wert", "0221 123456"));
  chord({XK_Control_L, XK_w});
  ASSERT_TRUE(waitForFocusedWindow("„Ohne Titel“ ist noch nicht gespeichert"));

  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::quit));
  ASSERT_TRUE(waitForFocusedWindow("„Ohne Titel“ ist noch nicht gespeichert"));
  ASSERT_TRUE(tabTo("Verwerfen"));
  press(XK_space);
  EXPECT_TRUE(program.waitForEnd(kWaitMs)) << "the quit asked for goes on after the answer";
  EXPECT_EQ(snippetFileText().find("0221 123456"), std::string::npos) << "discarded";
  EXPECT_FALSE(std::filesystem::exists(program.dataFolder() / "snippets.unsaved.json"));
}

// Masked entries leave snippets.json from the settings while the editor holds a new entry
// that waits for its title: the move is done and told, and the editor takes the file up
// around the waiting entry instead of calling it a conflict.
TEST_F(EditorRoad, MaskedEntriesGoToTheKeyringWhileAnEntryWaitsForItsTitle) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "a", "title": "Konto A", "value": "DE11 0000", "sensitive": true},
    {"id": "b", "title": "Konto B", "value": "DE22 0000", "sensitive": true},
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  chord({XK_Control_L, XK_n});
  ASSERT_TRUE(waitForFocus("Titel"));
  ASSERT_TRUE(tabTo("Wert"));
  ASSERT_TRUE(typeInto("Wert", "0221 123456"));

  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::settings));
  ASSERT_TRUE(waitForFocusedWindow("Einstellungen"));
  ASSERT_TRUE(tabTo("Allgemein"));
  press(XK_Right);
  press(XK_Right);
  ASSERT_TRUE(waitForText("2 maskierte Einträge stehen noch lesbar in snippets.json"));
  ASSERT_TRUE(tabTo("In den Schlüsselbund …"));
  press(XK_space);
  EXPECT_TRUE(within(kWaitMs,
                     [&] {
                       const auto document =
                           nlohmann::json::parse(snippetFileText(), nullptr, false);
                       const auto* moved =
                           document.is_discarded() ? nullptr : entryTitled(document, "Konto A");
                       return moved != nullptr && moved->value("storage", "") == "keychain" &&
                              !moved->contains("value");
                     }))
      << "the values left the file:\n"
      << snippetFileText();
  EXPECT_TRUE(waitForNoText("maskierte Einträge stehen noch lesbar"));

  chord({XK_Control_L, XK_w});
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  EXPECT_TRUE(waitForNoText("außerhalb des Editors geändert")) << "no conflict";
  ASSERT_TRUE(tabTo("Titel", true));
  ASSERT_TRUE(typeInto("Titel", "Telefon"));
  EXPECT_TRUE(saveUntil("the waiting entry next to the moved ones", [](const auto& document) {
    const auto* telefon = entryTitled(document, "Telefon");
    const auto* moved = entryTitled(document, "Konto B");
    return telefon != nullptr && telefon->value("value", "") == "0221 123456" && moved != nullptr &&
           moved->value("storage", "") == "keychain";
  }));
}

TEST_F(EditorRoad, StrgFSearchesByKeysAloneAndSaysWhenNothingIsFound) {
  program.writeSnippets(R"({"version": 2,
    "groups": [{"id": "steuern", "title": "Steuern"}, {"id": "haus", "title": "Haus"}],
    "snippets": [
      {"id": "steuernr", "title": "Steuernummer", "group": "steuern", "value": "12/345/67890"},
      {"id": "zaehler", "title": "Stromzaehler", "group": "haus", "value": "Z-4711"},
      {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));

  // From the group list, whose type-ahead would otherwise take the letters.
  ASSERT_TRUE(tabTo("Gruppen", true));
  chord({XK_Control_L, XK_f});
  ASSERT_TRUE(waitForFocus("Einträge suchen"));
  ASSERT_TRUE(typeInto("Einträge suchen", "strom"));
  EXPECT_TRUE(waitForText("Stromzaehler"));
  EXPECT_TRUE(waitForNoText("Steuernummer")) << "the search found it under Alle Einträge";

  chord({XK_Control_L, XK_f});
  ASSERT_TRUE(typeInto("Einträge suchen", "blumen"));
  EXPECT_TRUE(waitForText("Keine Treffer für „blumen“"));

  // In a group: Escape gives the search up, the group is chosen by keys, then searched.
  press(XK_Escape);
  ASSERT_TRUE(waitForText("Grussformel"));
  ASSERT_TRUE(tabTo("Gruppen", true));
  press(XK_End);
  ASSERT_TRUE(waitForNoText("Grussformel")) << "the last group, Haus, is chosen";
  chord({XK_Control_L, XK_f});
  ASSERT_TRUE(typeInto("Einträge suchen", "steuer"));
  EXPECT_TRUE(waitForText("Keine Treffer für „steuer“"));
  EXPECT_TRUE(waitForText("Gesucht wird nur in „Haus“"));
  chord({XK_Control_L, XK_f});
  ASSERT_TRUE(typeInto("Einträge suchen", "zaehler"));
  EXPECT_TRUE(waitForText("Stromzaehler"));
}

TEST_F(EditorRoad, ACSVFileIsImportedByKeysAlone) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
  const std::filesystem::path csv = program.dataHome() / "export.csv";
  std::ofstream(csv) << "abbreviation,content,label\n"
                        "mfg,Mit freundlichen Gruessen,MfG\n"
                        "adr,Musterweg 1,Adresse\n";
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));

  chord({XK_Control_L, XK_i});
  ASSERT_TRUE(within(kWaitMs, [&] { return probe.isPopUpShown("textorra"); }))
      << "Strg+I opens the import menu";
  press(XK_Up);  // the last item: the CSV file
  press(XK_Return);
  ASSERT_TRUE(waitForFocusedWindow("Öffnen"));
  type(csv.string());
  press(XK_Return);
  ASSERT_TRUE(waitForText("Adresse"));
  press(XK_Return);
  EXPECT_TRUE(saveUntil("the imported entries", [](const nlohmann::json& document) {
    const auto* address = entryTitled(document, "Adresse");
    return address != nullptr && address->value("value", "") == "Musterweg 1";
  }));
}

TEST_F(EditorRoad, ALongImportIsCalledOffAndAQuitDuringOneEndsCleanly) {
  // About 45 MB of rows, under the import's limit: a read that keeps the busy dialog up
  // until the test has seen it and called it off, also where the read is fast.
  const std::filesystem::path large = program.dataHome() / "gross.csv";
  {
    std::ofstream out(large);
    out << "Kürzel;Inhalt;Bezeichnung\n";
    for (int row = 0; row < 1000000; ++row) {
      out << "k" << row << ";Inhalt der Zeile " << row << ";Eintrag " << row << "\n";
    }
  }
  const std::filesystem::path small = program.dataHome() / "klein.csv";
  std::ofstream(small) << "Kürzel;Inhalt\nmfg;Mit freundlichen Gruessen\n";
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  const auto importFile = [&](const std::filesystem::path& file) {
    chord({XK_Control_L, XK_i});
    ASSERT_TRUE(within(kWaitMs, [&] { return probe.isPopUpShown("textorra"); }));
    press(XK_Up);  // the last item: the CSV file
    press(XK_Return);
    ASSERT_TRUE(waitForFocusedWindow("Öffnen"));
    type(file.string());
    press(XK_Return);
  };

  importFile(large);
  ASSERT_TRUE(waitForText("Einträge werden gelesen"));
  press(XK_Escape);
  ASSERT_TRUE(waitForNoText("Einträge werden gelesen"));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  // The called-off load shows nothing: the next one's sheet is the only one.
  importFile(small);
  ASSERT_TRUE(waitForText("1 Einträge aus"));
  press(XK_Escape);
  ASSERT_TRUE(waitForNoText("1 Einträge aus"));

  importFile(large);
  ASSERT_TRUE(waitForText("Einträge werden gelesen"));
  EXPECT_TRUE(program.terminate(kWaitMs)) << "SIGTERM during a load ends the program cleanly";
}

}  // namespace
}  // namespace textorra::e2e
