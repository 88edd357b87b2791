// Form filling over the GTK form, by keyboard: Strg+Umschalt+Leertaste opens the panel
// with keyword proposals, Tab and Space tick one, Return fills its field.
#include <QClipboard>
#include <QGuiApplication>
#include <memory>
#include <string>

#include <X11/keysym.h>

#include "tests/e2e/walk/Walk.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

using FormFillRoad = WalkRoad;

TEST_F(FormFillRoad, ATickedProposalFillsItsField) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"},
    {"id": "name", "title": "Vollständiger Name", "tags": ["name"], "value": "Erika Mustermann"},
    {"id": "ort", "title": "Wohnort", "tags": ["ort", "stadt"], "value": "Koeln"}]})");
  startProgram();
  FormFixture form;
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
      << "the form did not take the keyboard";
  const std::string userText = "vom Nutzer kopiert";
  QGuiApplication::clipboard()->setText(QString::fromStdString(userText));

  chord({XK_Control_L, XK_Shift_L, XK_space});
  // The panel shows once the whole window is read, which takes long under the sanitizers.
  ASSERT_TRUE(waitForFocusedWindow("Formular füllen", 45000));
  // The panel reads the window within a time budget; the focused field is read first.
  ASSERT_TRUE(tabTo("Name"));
  press(XK_space);
  press(XK_Return);

  const auto holds = [&form](const std::string& field, const std::string& text) {
    return within(kWaitMs, [&] { return form.text(field) == text; });
  };
  EXPECT_TRUE(holds("Name", "Erika Mustermann")) << form.text("Name");
  EXPECT_TRUE(form.text("Ort").empty()) << "an unticked field stays as it was";
  EXPECT_TRUE(within(kWaitMs, [&] {
    return QGuiApplication::clipboard()->text().toStdString() == userText;
  })) << "the user's clipboard comes back";
}

}  // namespace
}  // namespace textorra::e2e
