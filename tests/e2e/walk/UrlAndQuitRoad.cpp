// The URL commands a later start hands over, and quitting: SIGTERM saves the editor's
// unsaved edits and lets a paste in flight finish; the menu's keys open the editor and quit.
#include <QClipboard>
#include <QGuiApplication>
#include <memory>
#include <string>

#include <X11/keysym.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/walk/Walk.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

const std::string kUserText = "vom Nutzer kopiert";

class UrlAndQuitRoad : public WalkRoad {
 protected:
  void SetUp() override {
    WalkRoad::SetUp();
    program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
      {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"},
      {"id": "ort", "title": "Ort", "value": "Koeln"}]})");
    startProgram();
    form = std::make_unique<FormFixture>();
    ASSERT_TRUE(form->waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not take the keyboard";
    QGuiApplication::clipboard()->setText(QString::fromStdString(kUserText));
  }

  ::testing::AssertionResult fieldHolds(const std::string& field, const std::string& text) {
    if (within(kWaitMs, [&] { return form->text(field) == text; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the field \"" << field << "\" holds \"" << form->text(field) << "\"";
  }

  std::unique_ptr<FormFixture> form;
};

TEST_F(UrlAndQuitRoad, OpenChooseAndCloseByURLThenSIGTERMSavesUnsavedEdits) {
  ASSERT_EQ(program.laterStart({"textorra://open?query=Grussformel"}), 0);
  ASSERT_TRUE(waitForText("Mit freundlichen Gruessen, Einfügen mit Strg+1"));
  EXPECT_TRUE(waitForNoText("Koeln")) << "the query filters the picker";
  ASSERT_EQ(program.laterStart({"textorra://choose?n=1"}), 0);
  EXPECT_TRUE(fieldHolds("Name", "Mit freundlichen Gruessen"));
  EXPECT_TRUE(within(kWaitMs, [] {
    return QGuiApplication::clipboard()->text().toStdString() == kUserText;
  })) << "the user's clipboard comes back";

  ASSERT_EQ(program.laterStart({"textorra://open"}), 0);
  ASSERT_TRUE(waitForText("Snippet-Auswahl"));
  ASSERT_EQ(program.laterStart({"textorra://close"}), 0);
  EXPECT_TRUE(waitForNoText("Snippet-Auswahl"));

  // An edit the autosave has not stored yet. A new entry without a title waits for one;
  // once it has one, the window's title says the save is on its way.
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::editor));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  chord({XK_Control_L, XK_n});
  ASSERT_TRUE(waitForFocus("Titel"));
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten – Gespeichert bis auf einen Eintrag"));
  // One key: the title's change then shows that the whole edit reached the editor.
  type("N");
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten – Wird gespeichert …", 2000));
  EXPECT_TRUE(program.terminate(kWaitMs)) << "SIGTERM ends the program cleanly";
  const auto saved = nlohmann::json::parse(snippetFileText(), nullptr, false);
  ASSERT_FALSE(saved.is_discarded()) << snippetFileText();
  bool found = false;
  for (const auto& entry : saved["snippets"]) {
    found = found || entry.value("title", "") == "N";
  }
  EXPECT_TRUE(found) << "the unsaved edit is saved on the way out:\n" << snippetFileText();
}

// The keys the menu shows beside its items choose them while it is open.
TEST_F(UrlAndQuitRoad, TheMenusKeysOpenTheEditorAndQuit) {
  ASSERT_TRUE(popUpTrayMenu());
  chord({XK_Control_L, XK_e});
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));

  ASSERT_TRUE(popUpTrayMenu());
  chord({XK_Control_L, XK_q});
  EXPECT_TRUE(program.waitForEnd(kWaitMs)) << "Strg+Q ends the program";
}

}  // namespace
}  // namespace textorra::e2e
