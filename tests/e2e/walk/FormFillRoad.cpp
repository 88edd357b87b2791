// Form filling over the GTK form, by keyboard: Strg+Umschalt+Leertaste opens the panel
// with keyword proposals, Tab and Space tick one, Return fills its field. A screen reader
// ticks them through the boxes' accessible actions instead.
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <memory>
#include <string>

#include <X11/keysym.h>

#include "tests/e2e/walk/Walk.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

using FormFillRoad = WalkRoad;

constexpr const char* kSnippets = R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"},
    {"id": "name", "title": "Vollständiger Name", "tags": ["name"], "value": "Erika Mustermann"},
    {"id": "ort", "title": "Wohnort", "tags": ["ort", "stadt"], "value": "Koeln"}]})";

// Runs the Toggle action of our check box named `name` over the accessibility bus, as a
// screen reader does.
::testing::AssertionResult toggle(pid_t program, const std::string& name) {
  QProcess helper;
  helper.setProcessChannelMode(QProcess::MergedChannels);
  helper.start(QStringLiteral(TEXTORRA_ATSPI_ACTION_SCRIPT),
               {QString::number(program), QStringLiteral("check box"), QString::fromStdString(name),
                QStringLiteral("Toggle")});
  if (!helper.waitForFinished(kWaitMs) || helper.exitStatus() != QProcess::NormalExit ||
      helper.exitCode() != 0) {
    return ::testing::AssertionFailure()
           << "Toggle on " << name << ": " << helper.readAll().toStdString();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(FormFillRoad, ATickedProposalFillsItsField) {
  program.writeSnippets(kSnippets);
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

// The box's Toggle action, all a screen reader has for a tick box, changes it without a
// click; the row follows it.
TEST_F(FormFillRoad, AScreenReaderTicksProposalsThroughTheBoxesActions) {
  program.writeSnippets(kSnippets);
  startProgram();
  FormFixture form;
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
      << "the form did not take the keyboard";

  chord({XK_Control_L, XK_Shift_L, XK_space});
  ASSERT_TRUE(waitForFocusedWindow("Formular füllen", 45000));
  ASSERT_TRUE(waitForText("0 Felder ausfüllen"));
  ASSERT_TRUE(toggle(program.pid(), "Name"));
  ASSERT_TRUE(waitForText("1 Feld ausfüllen"));
  ASSERT_TRUE(toggle(program.pid(), "Ort"));
  ASSERT_TRUE(waitForText("2 Felder ausfüllen"));
  ASSERT_TRUE(toggle(program.pid(), "Ort"));
  ASSERT_TRUE(waitForText("1 Feld ausfüllen"));
  press(XK_Return);

  EXPECT_TRUE(within(kWaitMs, [&] { return form.text("Name") == "Erika Mustermann"; }))
      << form.text("Name");
  EXPECT_TRUE(form.text("Ort").empty()) << "the field unticked again stays as it was";
}

}  // namespace
}  // namespace textorra::e2e
