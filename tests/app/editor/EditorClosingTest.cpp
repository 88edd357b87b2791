// An entry waiting for its title, as the window shows it: said at the title field, not as
// a file problem; closing the window or quitting asks first; an empty new entry goes
// without a word; quitting while edits cannot be saved asks what to do; edits an earlier
// quit kept aside, or lost, are told in a banner.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <ostream>
#include <string>
#include <vector>

#include "app/editor/HeldBackQuestion.h"
#include "app/editor/UnsavableEditsQuestion.h"
#include "app/editor/UnsavedEditsNotice.h"
#include "tests/app/editor/EditorWindowFixture.h"

namespace textorra::testing {
namespace {

// The tests act on the model or the window, let the event loop run with settle(), and then compare
// what the user would see with what is in the model and in snippets.json. Questions are looked up
// by object name and answered by clicking a button with a given label, while the callbacks of
// quitAfterAsking() are replaced by counters, so no test really quits. A later start of the
// program is played by building another EditorModel on the same store. Delays run on the test's
// own scheduler: a test has to advance it before it can expect what a delay holds back.
class EditorClosingTest : public EditorWindowTest {
 protected:
  // Looks through all top-level widgets instead of the window's children, since some tests ask to
  // quit with no window passed. Hidden boxes are skipped, so a question already answered does not
  // count as open. The result is null when no such box is visible, which the tests use to show
  // that nothing was asked.
  QMessageBox* question(const char* name = "heldBackQuestion") const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QLatin1String(name) && widget->isVisible()) {
        return qobject_cast<QMessageBox*>(widget);
      }
    }
    return nullptr;
  }
  // Finds the button by its visible label, so a reworded button fails the test. ASSERT_NE and FAIL
  // leave only this helper: the calling test runs on after a failure here.
  void answer(const QString& button, const char* name = "heldBackQuestion") {
    QMessageBox* box = question(name);
    ASSERT_NE(box, nullptr) << "nobody asked";
    for (QAbstractButton* candidate : box->buttons()) {
      if (candidate->text() == button) {
        // The click may end the box, so the loop is left right after it and neither the box nor
        // its button list is touched again.
        candidate->click();
        settle();
        return;
      }
    }
    FAIL() << "no button " << button.toStdString();
  }
  QString state() const { return child<QLabel>("saveStateText").text(); }
};

TEST_F(EditorClosingTest, AnEntryWithoutTitleSaysSoAtItsTitleAndTheRestIsSaved) {
  openWindow();
  const std::string added = model->addSnippet();
  settle();
  // The reference is kept for the whole test: the same label is read again once the title is set.
  const auto& note = child<QLabel>("titleMissing");
  EXPECT_TRUE(note.isVisibleTo(window.get()));
  EXPECT_TRUE(note.text().startsWith(QStringLiteral("Titel fehlt")));
  // The accessible description repeats the visible note, so a screen reader gives the reason when
  // it reaches the field.
  EXPECT_EQ(child<QLineEdit>("titleField").accessibleDescription(), note.text());
  EXPECT_FALSE(child<QWidget>("entryIssues").isVisibleTo(window.get()))
      << "said once, at the field";
  EXPECT_FALSE(child<QWidget>("saveBanner").isVisibleTo(window.get())) << "no file problem";
  EXPECT_EQ(state(),
            QStringLiteral("Ein Eintrag ohne Titel wird gespeichert, sobald er einen Titel hat"));
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("Snippets bearbeiten – Gespeichert bis auf einen Eintrag ohne Titel"));

  // An edit to an entry that does have a title, made while the new one still waits, to show that
  // one held-back entry does not hold back the others.
  setValue("waise", "anders");
  // Moves the test clock by 0.6 seconds without real waiting, so the save is through before the
  // file is read.
  scheduler.advance(0.6);
  settle();
  EXPECT_NE(fileBytes().find("anders"), std::string::npos) << "the other edit is saved";

  // The title is all that was missing: the note goes, the state text turns to plain saved, and the
  // entry reaches the file.
  setTitle(added, "Telefon");
  scheduler.advance(0.6);
  settle();
  EXPECT_FALSE(note.isVisibleTo(window.get()));
  EXPECT_EQ(state(), QStringLiteral("Gespeichert"));
  EXPECT_NE(fileBytes().find("Telefon"), std::string::npos);
}

TEST_F(EditorClosingTest, ClosingAsksWhileAnEntryWaitsAndDropsAnEmptyOneWithoutAWord) {
  openWindow();
  int disappeared = 0;
  QObject::connect(window.get(), &app::editor::EditorWindow::disappeared, [&] { ++disappeared; });

  model->addSnippet();  // nothing typed: it just goes
  settle();
  window->close();
  settle();
  EXPECT_EQ(question(), nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(disappeared, 1);
  // Back to the four entries the fixture starts with; the untouched fifth was dropped on closing.
  EXPECT_EQ(ids().size(), 4U);

  window->show();
  settle();
  const std::string added = model->addSnippet();
  // A value without a title is enough to make the entry worth asking about.
  setValue(added, "0221 123");
  // The selection is moved away on purpose. Otherwise the later check that the answer selects the
  // waiting entry would pass without anything having happened.
  model->setSelection({"iban"});
  settle();
  window->close();
  settle();
  EXPECT_TRUE(window->isVisible()) << "not closed before the answer";
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(question()->text(), QStringLiteral("„Ohne Titel“ ist noch nicht gespeichert"));

  // focusWidget() is null while no window of the application is active, so the focus check below
  // needs an active window first.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  answer(QStringLiteral("Zurück zum Eintrag"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(model->selection(), std::set<std::string>{added});
  EXPECT_EQ(QApplication::focusWidget(), &child<QLineEdit>("titleField"))
      << "back in the title that is missing";

  // Going back left the entry as it was, so closing again asks again.
  window->close();
  settle();
  answer(QStringLiteral("Verwerfen"));
  EXPECT_FALSE(window->isVisible());
  // One for the silent close and one for the discard; the close that was called off in between
  // does not count.
  EXPECT_EQ(disappeared, 2);
  EXPECT_EQ(model->snippet(added), nullptr);
  EXPECT_FALSE(model->isDirty());
}

TEST_F(EditorClosingTest, QuittingAsksTheSameAndGoesBackToTheEntryOrQuits) {
  openWindow();
  window->close();
  settle();
  int quits = 0;
  std::vector<std::string> wentBack;
  // Each callback stands for one way out: back to an entry, back because edits cannot be saved, or
  // quit. The second must not run here, so it reports a failure if it does.
  const auto quit = [&] {
    app::editor::quitAfterAsking(
        *model, nullptr, [&](const std::string& id) { wentBack.push_back(id); },
        [] { ADD_FAILURE() << "every edit can be saved"; }, [&] { ++quits; });
    settle();
  };

  quit();
  EXPECT_EQ(quits, 1) << "nothing waits: quits at once";

  model->addSnippet();  // empty: dropped, no question
  // This entry gets only a tag and the next only a value. Either is enough to keep an entry from
  // being dropped as empty, so of the three added ones two are left for the question to count.
  const std::string second = model->addSnippet();
  model->update(second, [](Snippet& snippet) { snippet.tags = {"telefon"}; });
  const std::string third = model->addSnippet();
  setValue(third, "x");
  // Returns while the box is still open, which is why the test can read the question and answer it
  // afterwards.
  quit();
  EXPECT_EQ(quits, 1);
  ASSERT_NE(question(), nullptr);
  EXPECT_EQ(question()->text(),
            QStringLiteral("2 Einträge ohne Titel sind noch nicht gespeichert"));
  answer(QStringLiteral("Zurück zum Eintrag"));
  // With two entries waiting, going back leads to the one added first.
  EXPECT_EQ(wentBack, std::vector<std::string>{second});
  EXPECT_EQ(quits, 1);

  quit();
  answer(QStringLiteral("Verwerfen"));
  EXPECT_EQ(quits, 2);
  EXPECT_TRUE(model->heldBackIDs().empty());
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::saved)
      << "nothing left to keep aside";
}

// The tray's quit while the editor's own closing question is open: the question comes to
// the front, and the quit waits for its answer.
TEST_F(EditorClosingTest, AQuitAskedForWhileTheEditorAsksGoesOnAfterItsAnswer) {
  openWindow();
  int quits = 0;
  const auto quit = [&] {
    app::editor::quitAfterAsking(
        *model, window.get(), [](const std::string&) {},
        [] { ADD_FAILURE() << "every edit can be saved"; }, [&] { ++quits; });
    settle();
  };
  // Leaves the editor's own closing question open: an entry with a value and no title, then an
  // attempt to close the window.
  const auto waitingEntry = [&] {
    setValue(model->addSnippet(), "0221 123");
    settle();
    window->close();
    settle();
    ASSERT_NE(question(), nullptr);
  };

  waitingEntry();
  // No second box is needed: the quit attaches itself to the question already open and is decided
  // by its answer.
  quit();
  quit();  // asked twice: still one quit
  EXPECT_EQ(quits, 0) << "nothing quits before the answer";
  answer(QStringLiteral("Zurück zum Eintrag"));
  EXPECT_EQ(quits, 0) << "called off";
  EXPECT_TRUE(window->isVisible());

  window->close();
  settle();
  // Had the quit called off above been remembered, this discard would set it off and the count
  // would be 1.
  answer(QStringLiteral("Verwerfen"));
  EXPECT_EQ(quits, 0) << "the editor asked this one for itself, not for the earlier quit";
  EXPECT_FALSE(window->isVisible());

  window->show();
  settle();
  waitingEntry();
  quit();
  answer(QStringLiteral("Verwerfen"));
  EXPECT_EQ(quits, 1) << "the quit goes on";
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(model->heldBackIDs().empty());
  EXPECT_FALSE(model->isDirty()) << "the rest is saved";
}

TEST_F(EditorClosingTest, EditsAnEarlierQuitKeptAsideAreToldInABannerUntilDismissed) {
  // No window yet: makeWindow() comes after the model has been replaced, so the banner is built
  // from what the second model found.
  open();
  setValue(model->addSnippet(), "Entwurf");
  // The entry has no title and so cannot go into snippets.json. This outcome is the starting point
  // for the rest of the test.
  ASSERT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside);
  // The new model is built before the old one is destroyed, so for a moment both use the same
  // store.
  model = std::make_unique<EditorModel>(*store);  // the next start

  std::vector<std::string> toasts;
  app::editor::announceUnsavedEdits(*model,
                                    [&](const std::string& text) { toasts.push_back(text); });
  ASSERT_EQ(toasts.size(), 1U);
  EXPECT_NE(toasts.front().find("snippets.unsaved.json"), std::string::npos);

  makeWindow();
  const auto& banner = child<QWidget>("unsavedEditsBanner");
  EXPECT_TRUE(banner.isVisibleTo(window.get()));
  // The texts of all labels are joined, so the path may stand in any of them.
  QString shown;
  for (const QLabel* label : banner.findChildren<QLabel*>()) {
    shown += label->text() + QLatin1Char('\n');
  }
  EXPECT_TRUE(shown.contains(QString::fromStdString(model->unsavedFileURL().string())))
      << shown.toStdString();
  child<QPushButton>("dismissUnsavedEdits").click();
  settle();
  EXPECT_FALSE(banner.isVisibleTo(window.get()));

  // A third start on the same store shows that the dismissal outlasts the model on which it was
  // made.
  EditorModel thirdStart(*store);
  toasts.clear();
  app::editor::announceUnsavedEdits(thirdStart,
                                    [&](const std::string& text) { toasts.push_back(text); });
  EXPECT_TRUE(toasts.empty()) << "told once";
}

TEST_F(EditorClosingTest, QuittingSavesFirstAndAsksWhenTheEditsCannotBeSaved) {
  open();
  // Without watching, the change made from outside further down would not be noticed through
  // watcher.fire().
  store->startWatching();
  int quits = 0;
  int backToEditor = 0;
  const auto quit = [&] {
    app::editor::quitAfterAsking(
        *model, nullptr, [](const std::string&) { ADD_FAILURE() << "every entry has a title"; },
        [&] { ++backToEditor; }, [&] { ++quits; });
    settle();
  };

  setValue("iban", "gespeichert beim Beenden");
  // The scheduler is not advanced between the edit and the quit, so the new value can only be in
  // the file because quitting saves it.
  quit();
  EXPECT_EQ(quits, 1) << "saved, so nothing to ask";
  EXPECT_EQ(question("unsavableEditsQuestion"), nullptr);
  EXPECT_NE(fileBytes().find("gespeichert beim Beenden"), std::string::npos);

  // Another program changes the file while edits wait: every save is refused.
  setValue("iban", "lokal");
  // One changed and one deleted entry are now unsaved. The question has to name both, the deleted
  // one by the title it had.
  model->deleteSnippets({"waise"});
  writeFile(
      R"({"version": 2, "snippets": [{"id": "iban", "title": "IBAN", "value": "von außen"}]})");
  // Firing only reports the change; the store reads the file after its reload delay, which the
  // next line lets pass.
  watcher.fire(file);
  scheduler.advance(SnippetStore::reloadDelaySeconds);
  ASSERT_TRUE(model->hasExternalChange());

  quit();
  QMessageBox* box = question("unsavableEditsQuestion");
  ASSERT_NE(box, nullptr) << "nobody asked";
  EXPECT_EQ(box->text(), QStringLiteral("Änderungen lassen sich nicht speichern"));
  EXPECT_TRUE(box->informativeText().startsWith(
      QStringLiteral("Nicht gespeichert: „IBAN“ und „Waise“.\nGrund: snippets.json wurde "
                     "außerhalb geändert. Erst neu laden.")))
      << box->informativeText().toStdString();
  quit();  // asked again while asking: the same question comes to the front
  EXPECT_EQ(quits, 1);

  answer(QStringLiteral("Zurück"), "unsavableEditsQuestion");
  EXPECT_EQ(quits, 1) << "not quit";
  EXPECT_EQ(backToEditor, 1);
  EXPECT_EQ(entry("iban").value, "lokal") << "the edits stay";
  EXPECT_EQ(model->snippet("waise"), nullptr);

  quit();
  answer(QStringLiteral("Trotzdem beenden"), "unsavableEditsQuestion");
  EXPECT_EQ(quits, 2);
  EXPECT_EQ(backToEditor, 1);
  // The quit callback only counts, so the model is still there to be asked how it would end.
  EXPECT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptAside)
      << "the quit keeps them aside";
  EXPECT_NE(fileBytes().find("von außen"), std::string::npos) << "the other program's file stays";
}

// One case for unsavableEditsDetail(). The name becomes part of the test's name, so it has to be
// unique and made of letters and digits; titles are the unsaved entries, and what is the UTF-8
// text expected for them.
struct Detail {
  const char* name;
  std::vector<std::string> titles;
  const char* what;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Detail.
// Without it, failures would print the struct as raw bytes.
void PrintTo(const Detail& detail, std::ostream* out) {
  *out << detail.name;
}

class UnsavableDetails : public ::testing::TestWithParam<Detail> {};

TEST_P(UnsavableDetails, NameAFewEntriesAndCountTheRest) {
  const QString detail =
      app::editor::unsavableEditsDetail(GetParam().titles, "Kein Speicherplatz mehr frei.");
  // Only the beginning is compared, up to the line break after the reason, so the text that
  // follows may change freely.
  EXPECT_TRUE(detail.startsWith(QStringLiteral("Nicht gespeichert: %1.\nGrund: Kein Speicherplatz "
                                               "mehr frei.\n")
                                    .arg(QString::fromUtf8(GetParam().what))))
      << detail.toStdString();
}

// Up to three titles are written out. With five, the first two are named and the other 5 - 2 = 3
// are counted. A title of only a space is shown like a missing one, and no titles at all means
// that only groups changed.
INSTANTIATE_TEST_SUITE_P(
    EditorClosingTest, UnsavableDetails,
    ::testing::Values(Detail{"GroupsOnly", {}, "Änderungen an den Gruppen"},
                      Detail{"One", {"Ort"}, "„Ort“"},
                      Detail{"Three", {"A", "B", "C"}, "„A“, „B“ und „C“"},
                      Detail{"Five", {"A", "B", "C", "D", "E"}, "„A“, „B“ und 3 weitere Einträge"},
                      Detail{"Blank", {" "}, "„Ohne Titel“"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditorClosingTest, EditsKeptInTheSessionFolderAreToldWithTheirFolder) {
  open();
  const fs::path session = temp / "run" / "textorra";
  // With no lasting folder given, the session folder is the place left once the one beside
  // snippets.json fails.
  model->setUnsavedFolders({.lasting = {}, .session = session});
  setValue("iban", "lokal");
  // The folder is moved away and a plain file put at its path. Nothing can be created below a
  // plain file, so both the save and the file beside it must fail.
  fs::rename(file.parent_path(), temp / "weg");  // the folder of snippets.json takes nothing
  ASSERT_FALSE(files::writeAtomically(file.parent_path(), "kein Ordner", std::nullopt));
  ASSERT_EQ(model->finishEditingBeforeQuit(), EditorModel::QuitOutcome::keptInSession);
  // The plain file has to go first, since a folder cannot be renamed onto it.
  fs::remove(file.parent_path());
  fs::rename(temp / "weg", file.parent_path());
  model = std::make_unique<EditorModel>(*store);  // the next start
  // The folders were set on the old model, so the new one has to be given them before it is asked
  // what was kept.
  model->setUnsavedFolders({.lasting = {}, .session = session});

  std::vector<std::string> toasts;
  app::editor::announceUnsavedEdits(*model,
                                    [&](const std::string& text) { toasts.push_back(text); });
  EXPECT_EQ(toasts, std::vector<std::string>{"Nicht gespeicherte Änderungen vom letzten Mal "
                                             "liegen in " +
                                             (session / "snippets.unsaved.json").string()})
      << "named with its folder: it is not next to snippets.json";
}

TEST_F(EditorClosingTest, EditsAQuitCouldNotKeepAreToldAsLostWithTheReason) {
  open();
  // Puts the mark of a failed quit beside snippets.json by hand. It must be there before the next
  // model is built.
  ASSERT_FALSE(files::writeAtomically(
      file.parent_path() / (std::string(EditorModel::lostEditsMarkPrefix) + "28"), "",
      std::nullopt));
  model = std::make_unique<EditorModel>(*store);  // the next start

  std::vector<std::string> toasts;
  app::editor::announceUnsavedEdits(*model,
                                    [&](const std::string& text) { toasts.push_back(text); });
  EXPECT_EQ(toasts, std::vector<std::string>{"Änderungen vom letzten Beenden sind verloren: Kein "
                                             "Speicherplatz mehr frei."});

  makeWindow();
  const auto& banner = child<QWidget>("unsavedEditsBanner");
  EXPECT_TRUE(banner.isVisibleTo(window.get()));
  bool told = false;
  for (const QLabel* label : banner.findChildren<QLabel*>()) {
    told = told || label->text().contains(QStringLiteral("und sind verloren: Kein Speicherplatz"));
  }
  EXPECT_TRUE(told);
  for (const QPushButton* button : banner.findChildren<QPushButton*>()) {
    const bool aboutTheFile = button->text() == QStringLiteral("Datei zeigen") ||
                              button->text() == QStringLiteral("Datei öffnen");
    // Comparing two booleans for inequality means: visible exactly when the button is not about
    // the file. "Datei zeigen" must be hidden, any button with another label must be shown.
    EXPECT_NE(button->isVisibleTo(window.get()), aboutTheFile) << "no file to show";
  }
}

}  // namespace
}  // namespace textorra::testing
