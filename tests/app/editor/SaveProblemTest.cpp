/*
 * Table test for the three functions that put the editor's save inputs into words: the problem
 * notice, the state line and the subtitle. Each row builds one set of inputs and holds the
 * expected result of all three, so the rows together fix which condition wins when several apply.
 * An outside change beats warnings, and a failed or running save beats entries that are held back.
 * Rows with a problem share one state line and one subtitle; the details stand only in the problem
 * itself.
 */
#include <gtest/gtest.h>

#include "app/editor/SaveProblem.h"

namespace textorra::app::editor {
namespace {

struct Case {
  const char* name;
  SaveInputs inputs;
  // Empty where nothing blocks saving: a save under way, everything saved, or entries held back
  // for want of a title.
  std::optional<SaveProblem> problem;
  std::string state;
  std::string subtitle;
};

// Starts from default inputs, which give the plain saved texts, so that a row names only what
// differs. The auto parameter makes this a template that accepts each row's lambda.
SaveInputs with(auto change) {
  SaveInputs inputs;
  change(inputs);
  return inputs;
}

// Closes the detail of the warning rows only; file errors and outside changes carry a note of
// their own.
const std::string keepNote =
    "Damit beim Speichern nichts verloren geht, wird erst nach dem Beheben gespeichert.";

TEST(SaveProblemTest, FirstMatchingProblemStateAndSubtitle) {
  const std::string outsideDetail =
      "Deine Änderungen hier werden nicht gespeichert, damit nichts überschrieben wird. Lade neu "
      "(dein Entwurf geht verloren) oder prüfe die Datei.";
  const Case cases[] = {
      {"outside change wins over warnings", with([](SaveInputs& in) {
         // Both conditions are set, and the warning must appear nowhere in the result.
         in.hasExternalChange = true;
         in.warnings = {"Eintrag 1: Titel fehlt"};
       }),
       SaveProblem{"snippets.json wurde außerhalb des Editors geändert", outsideDetail, true},
       "Nicht gespeichert – Hinweis oben im Eintrag", "Nicht gespeichert"},
      {"file error with line",
       with([](SaveInputs& in) { in.fileError = SnippetFileError("Komma fehlt", 12); }),
       SaveProblem{"snippets.json enthält einen Fehler in Zeile 12",
                   "Komma fehlt\nBis er behoben ist, werden Änderungen hier nicht gespeichert.",
                   false},
       "Nicht gespeichert – Hinweis oben im Eintrag", "Nicht gespeichert"},
      {"file error without line",
       with([](SaveInputs& in) { in.fileError = SnippetFileError("Kaputt"); }),
       SaveProblem{"snippets.json enthält einen Fehler",
                   "Kaputt\nBis er behoben ist, werden Änderungen hier nicht gespeichert.", false},
       "Nicht gespeichert – Hinweis oben im Eintrag", "Nicht gespeichert"},
      {"one warning", with([](SaveInputs& in) { in.warnings = {"Eintrag 2: Titel fehlt"}; }),
       SaveProblem{"snippets.json hat 1 Warnung", "Eintrag 2: Titel fehlt\n" + keepNote, false},
       "Nicht gespeichert – Hinweis oben im Eintrag", "Nicht gespeichert"},
      {"three warnings", with([](SaveInputs& in) {
         // Checks the plural and the count in the title, and that the warnings are joined by line
         // breaks in their given order.
         in.warnings = {"a", "b", "c"};
       }),
       SaveProblem{"snippets.json hat 3 Warnungen", "a\nb\nc\n" + keepNote, false},
       "Nicht gespeichert – Hinweis oben im Eintrag", "Nicht gespeichert"},
      {"refused save", with([](SaveInputs& in) {
         // The message becomes the problem's detail unchanged, under a fixed title.
         in.status = EditorSaveStatus::failed("Nicht gespeichert – Eintrag 3: Titel fehlt");
       }),
       SaveProblem{"Nicht gespeichert", "Nicht gespeichert – Eintrag 3: Titel fehlt", false},
       "Nicht gespeichert – Hinweis oben im Eintrag", "Nicht gespeichert"},
      {"unsaved", with([](SaveInputs& in) { in.status = EditorSaveStatus::unsaved(); }),
       std::nullopt, "Wird gespeichert …", "Wird gespeichert …"},
      {"saved", SaveInputs{}, std::nullopt, "Gespeichert", "Alle Änderungen gespeichert"},
      // Entries without a title are kept back while the rest is saved: no problem, no
      // "Nicht gespeichert".
      {"one entry waiting for its title", with([](SaveInputs& in) { in.heldBack = 1; }),
       std::nullopt, "Ein Eintrag ohne Titel wird gespeichert, sobald er einen Titel hat",
       "Gespeichert bis auf einen Eintrag ohne Titel"},
      {"two entries waiting", with([](SaveInputs& in) { in.heldBack = 2; }), std::nullopt,
       "2 Einträge ohne Titel werden gespeichert, sobald sie einen Titel haben",
       "Gespeichert bis auf 2 Einträge ohne Titel"},
      {"waiting while another edit is saved", with([](SaveInputs& in) {
         in.heldBack = 1;
         // The running save takes over both texts; with the default status the same count gives
         // the text about the entry without a title.
         in.status = EditorSaveStatus::unsaved();
       }),
       std::nullopt, "Wird gespeichert …", "Wird gespeichert …"},
      {"waiting behind a refused save", with([](SaveInputs& in) {
         in.heldBack = 1;
         in.status = EditorSaveStatus::failed("snippets.json wurde inzwischen geändert.");
       }),
       SaveProblem{"Nicht gespeichert", "snippets.json wurde inzwischen geändert.", false},
       "Nicht gespeichert – Hinweis oben im Eintrag", "Nicht gespeichert"},
      {"saved and empty", with([](SaveInputs& in) { in.documentIsEmpty = true; }), std::nullopt,
       "Gespeichert", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saveProblem(c.inputs), c.problem) << c.name;
    EXPECT_EQ(saveStateText(c.inputs), c.state) << c.name;
    EXPECT_EQ(saveSubtitle(c.inputs), c.subtitle) << c.name;
  }
}

}  // namespace
}  // namespace textorra::app::editor
