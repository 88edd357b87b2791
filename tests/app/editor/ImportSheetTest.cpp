/*
 * Runs the import through the real widgets: menu, sheet, alert, busy dialog and file dialog.
 * SetUp() connects an ImportController to the editor window and gives it a fake picker, so a test
 * triggers a menu action, answers the picker and releases the read by hand. The controller then
 * shows either a sheet or an alert as a child of the window, where the tests find it by type or
 * object name. Key presses and clicks act on it, and the outcome is read from the document that
 * window and sheet share. Calls to settle() come before checks that a closed widget is gone.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/editor/ImportCandidateList.h"
#include "app/editor/ImportController.h"
#include "app/editor/ImportFileDialog.h"
#include "app/editor/ImportSheet.h"
#include "tests/app/editor/EditorWindowFixture.h"
#include "tests/app/editor/ImportFixtures.h"

namespace textorra::app::editor {
namespace {

namespace fs = std::filesystem;

class ImportSheetTest : public testing::EditorWindowTest {
 protected:
  // The fake is moved into the controller, and `picker` is kept to steer it. A test that builds
  // another controller must point `picker` at the new fake, or it would answer the wrong one.
  void SetUp() override {
    openWindow();
    auto fake = std::make_unique<testing::FakeFilePicker>();
    picker = fake.get();
    new ImportController(*window, *model, std::move(fake), executor, scheduler, random);
    // Taken before the test acts, so that an undo or an abandoned import can be compared with the
    // untouched document.
    before = model->document().toSnippetDocument().encoded();
  }

  // Chooses the menu's item `item` and `source` in the dialog, and lets the read run.
  void importFrom(const char* item, const fs::path& source) {
    // Triggers the item directly without opening the menu. The order of the steps matters: the
    // picker must have been asked before it is answered, the read is queued by the answer, and the
    // scheduler has nothing to deliver until the read has run.
    child<QAction>(item).trigger();
    picker->choose(source);
    executor.runAll();
    scheduler.runDue();
    settle();
  }
  // Searches anew on each call, so nullptr means the window has no sheet at this moment. A pointer
  // kept from earlier may dangle once the sheet has closed.
  ImportSheet* sheet() const { return window->findChild<ImportSheet*>(); }
  QString document() const {
    return QString::fromStdString(model->document().toSnippetDocument().encoded());
  }

  // Not owned: the controller holds the fake, so this is valid no longer than that.
  testing::FakeFilePicker* picker = nullptr;
  testing::ManualExecutor executor;
  testing::CountingRandomSource random;
  std::string before;
};

TEST_F(ImportSheetTest, TheMenuOffersTheThreeSources) {
  QAction& import = child<QAction>("importAction");
  EXPECT_TRUE(import.isEnabled());
  import.trigger();
  auto& menu = child<QMenu>("importMenu");
  EXPECT_TRUE(menu.isVisible());
  QStringList texts;
  for (const QAction* item : menu.actions()) {
    // A separator has no text to compare, so a dash marks its place in the list.
    texts << (item->isSeparator() ? QStringLiteral("—") : item->text());
  }
  EXPECT_EQ(texts,
            (QStringList{QStringLiteral("Textersetzungen-Datenbank (.db) …"),
                         QStringLiteral("Textersetzungen-Datei (.plist) …"), QStringLiteral("—"),
                         QStringLiteral("CSV-Datei (TextExpander, aText …) …")}));
  menu.close();
  child<QAction>("importDatabaseItem").trigger();
  // Answers the dialog with no file, which must lead to neither a sheet nor an error alert.
  picker->choose(std::nullopt);
  settle();
  EXPECT_EQ(sheet(), nullptr) << "a cancelled dialog shows nothing";
  EXPECT_EQ(window->findChild<QMessageBox*>(), nullptr);
}

TEST_F(ImportSheetTest, ACSVWithADuplicateIsImportedWhereChosenAndUndoneInOneStep) {
  testing::writeBytes(temp / "export.csv", testing::kImportCSV);
  importFrom("importCSVItem", temp / "export.csv");
  ImportSheet* shown = sheet();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
  EXPECT_EQ(shown->findChild<QLabel*>("importHeading")->text(),
            QStringLiteral("4 Einträge aus CSV-Datei"));
  EXPECT_NE(shown->findChild<QLabel*>("importColumnsHint"), nullptr);

  auto* list = shown->findChild<QAbstractItemView*>("importCandidates");
  ASSERT_NE(list, nullptr);
  const QAbstractItemModel& rows = *list->model();
  ASSERT_EQ(rows.rowCount(), 4);
  // Row 1 is the "Konto" entry, whose value the document already holds. It is listed but starts
  // unticked.
  EXPECT_TRUE(rows.index(1, 0).data(ImportCandidateRows::duplicateRole).toBool());
  EXPECT_EQ(rows.index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  EXPECT_TRUE(rows.index(3, 0).data(ImportCandidateRows::macrosRole).toBool());
  EXPECT_EQ(rows.index(2, 0).data(ImportCandidateRows::valueRole).toString(),
            QStringLiteral("Musterstraße 1 ⏎ 12345 Berlin"));
  EXPECT_EQ(rows.index(2, 0).data(ImportCandidateRows::abbreviationRole).toString(),
            QStringLiteral("Kürzel: adr"));
  auto* button = shown->findChild<QPushButton*>("importButton");
  auto* groupName = shown->findChild<QLineEdit*>("importGroupName");
  // Four rows less the duplicate leave three.
  EXPECT_EQ(button->text(), QStringLiteral("3 Einträge importieren"));
  EXPECT_TRUE(groupName->isVisible());
  EXPECT_EQ(groupName->text(), QStringLiteral("Import"));

  // A click anywhere on a row switches its tick.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(rows.index(0, 0)).center());
  EXPECT_EQ(rows.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  EXPECT_EQ(button->text(), QStringLiteral("2 Einträge importieren"));

  // Emptied and then filled with two blanks by typing, so the button has to follow real edits and
  // treat a blank name as missing.
  groupName->clear();
  QTest::keyClicks(groupName, QStringLiteral("  "));
  EXPECT_FALSE(button->isEnabled());
  auto* target = shown->findChild<QComboBox*>("importTarget");
  EXPECT_EQ(target->count(), 3) << "new group, no group, Bankdaten";
  target->setFocus();
  // Moves from the preset new group to the next choice, "Ohne Gruppe".
  QTest::keyClick(target, Qt::Key_Down);
  EXPECT_EQ(target->currentText(), QStringLiteral("Ohne Gruppe"));
  EXPECT_FALSE(groupName->isVisible());
  // Enabled again although the hidden name field still holds blanks, because this target needs no
  // name.
  EXPECT_TRUE(button->isEnabled());

  QTest::keyClick(shown, Qt::Key_Return);
  settle();
  EXPECT_EQ(sheet(), nullptr);
  // Four snippets were there and two are added. Row 0 was unticked by the click and row 1 is the
  // duplicate, which leaves "Adresse" and "Wochentag" at indexes 4 and 5.
  EXPECT_EQ(ids().size(), 6U);
  EXPECT_EQ(entry(ids()[4]).title, "Adresse");
  EXPECT_FALSE(entry(ids()[4]).group);
  EXPECT_EQ(entry(ids()[5]).title, "Wochentag");

  // A single undo must restore the text saved in SetUp().
  child<QAction>("undoAction").trigger();
  EXPECT_EQ(document(), QString::fromStdString(before));
}

TEST_F(ImportSheetTest, AGroupWhoseIdLooksLikeNewGroupIsAGroupLikeAnyOther) {
  // The window from SetUp() belongs to the first document, so it goes before another is opened.
  // Window, fake and controller are then built again over the new one.
  window.reset();
  open(R"({"version": 2, "groups": [{"id": "__neu__", "title": "Neuigkeiten"}], "snippets": []})");
  makeWindow();
  auto fake = std::make_unique<testing::FakeFilePicker>();
  picker = fake.get();
  new ImportController(*window, *model, std::move(fake), executor, scheduler, random);
  testing::writeBytes(temp / "export.csv", testing::kImportCSV);
  importFrom("importCSVItem", temp / "export.csv");
  ImportSheet* shown = sheet();
  ASSERT_NE(shown, nullptr);
  auto* target = shown->findChild<QComboBox*>("importTarget");
  target->setFocus();
  // Two steps down pass "Ohne Gruppe" and reach the document's own group, whose id must not be
  // taken for the new-group choice.
  QTest::keyClick(target, Qt::Key_Down);
  QTest::keyClick(target, Qt::Key_Down);
  EXPECT_EQ(target->currentText(), QStringLiteral("Neuigkeiten"));
  QTest::keyClick(shown, Qt::Key_Return);
  settle();
  ASSERT_EQ(model->document().groups.size(), 1U) << "no new group";
  // Here all four rows arrive, the "Konto" entry included: this document has no snippets, so
  // nothing is a duplicate.
  ASSERT_EQ(ids().size(), 4U);
  for (const std::string& id : ids()) {
    EXPECT_EQ(entry(id).group, std::optional<std::string>("__neu__")) << id;
  }
}

// The sheet's width is fixed: a long group's name and a long button text share the footer
// without covering one another.
TEST_F(ImportSheetTest, TheFootersControlsStandApartBesideALongGroupsName) {
  // Rebuilt over a document whose one group has a long title, which the target box has to cope
  // with.
  window.reset();
  open(R"({"version": 2, "groups": [{"id": "b", "title": "Beispiele mit Platzhaltern"}],
           "snippets": []})");
  makeWindow();
  auto fake = std::make_unique<testing::FakeFilePicker>();
  picker = fake.get();
  new ImportController(*window, *model, std::move(fake), executor, scheduler, random);
  std::string rows = "Kürzel;Inhalt;Bezeichnung\n";
  // Twelve rows give the button a two-digit count and so a longer text. Nothing is a duplicate, so
  // all twelve are ticked.
  for (int row = 0; row < 12; ++row) {
    rows += "k" + std::to_string(row) + ";Wert " + std::to_string(row) + ";Eintrag " +
            std::to_string(row) + "\n";
  }
  testing::writeBytes(temp / "export.csv", rows);
  importFrom("importCSVItem", temp / "export.csv");
  ImportSheet* shown = sheet();
  ASSERT_NE(shown, nullptr);
  const auto* cancel = shown->findChild<QPushButton*>("importCancel");
  const auto* button = shown->findChild<QPushButton*>("importButton");
  ASSERT_EQ(button->text(), QStringLiteral("12 Einträge importieren"));

  // Listed from left to right, as the loop compares each control with the next one.
  const std::vector<const QWidget*> footer{shown->findChild<QComboBox*>("importTarget"),
                                           shown->findChild<QLineEdit*>("importGroupName"), cancel,
                                           button};
  for (std::size_t at = 0; at + 1 < footer.size(); ++at) {
    // QRect::right() is the last column inside the widget, so two controls that share even one
    // column fail here.
    EXPECT_LT(footer[at]->geometry().right(), footer[at + 1]->geometry().left())
        << footer[at]->objectName().toStdString() << " reaches into "
        << footer[at + 1]->objectName().toStdString();
  }
  for (const QPushButton* whole : {cancel, button}) {
    // Standing apart isn't enough, as the layout could get there by squeezing the buttons. Below
    // its size hint a button may cut off its text. The box and the name field are left out, since
    // they may shrink.
    EXPECT_GE(whole->width(), whole->sizeHint().width()) << whole->text().toStdString();
  }
}

TEST_F(ImportSheetTest, ADatabaseWithoutEntriesShowsTheEmptySheetAndEscapeImportsNothing) {
  // The one row has 1 as its second value and is therefore left out, which gives a readable
  // database with no entries. That counts as an empty result, not as a failure, so a sheet appears
  // instead of the alert.
  testing::writeDatabase(temp / "TextReplacements.db", "(1, 1, 'alt', 'gelöscht')");
  importFrom("importDatabaseItem", temp / "TextReplacements.db");
  ImportSheet* shown = sheet();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->findChild<QLabel*>("importHeading")->text(),
            QStringLiteral("0 Einträge aus Textersetzungen-Datenbank"));
  EXPECT_EQ(shown->findChild<QLabel*>("importColumnsHint"), nullptr);
  EXPECT_TRUE(shown->findChild<QWidget*>("importEmpty")->isVisible());
  EXPECT_EQ(shown->findChild<QLineEdit*>("importGroupName")->text(),
            QStringLiteral("Textersetzungen"));
  auto* button = shown->findChild<QPushButton*>("importButton");
  EXPECT_EQ(button->text(), QStringLiteral("0 Einträge importieren"));
  EXPECT_FALSE(button->isEnabled());

  QTest::keyClick(shown, Qt::Key_Escape);
  settle();
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_FALSE(model->canUndo());
}

TEST_F(ImportSheetTest, AFailedLoadShowsTheAlertAndChangesNothing) {
  // The file is not created, so the read fails after the choice and the loader's message has to
  // travel on to the alert.
  importFrom("importPlistItem", temp / "weg.plist");
  EXPECT_EQ(sheet(), nullptr);
  auto& alert = child<QMessageBox>("importErrorAlert");
  EXPECT_TRUE(alert.isVisible());
  EXPECT_EQ(alert.text(), QStringLiteral("Import nicht möglich"));
  EXPECT_EQ(alert.informativeText(),
            QStringLiteral("Die Datei „weg.plist“ konnte nicht geöffnet werden, da sie nicht "
                           "existiert."));
  ASSERT_EQ(alert.buttons().size(), 1);
  EXPECT_EQ(alert.buttons().front()->text(), QStringLiteral("OK"));
  alert.buttons().front()->click();
  settle();
  // Once dismissed, the alert must be gone from the window, not just hidden.
  EXPECT_EQ(window->findChild<QMessageBox*>(), nullptr);
  EXPECT_FALSE(model->canUndo());
}

TEST_F(ImportSheetTest, ALongReadShowsABusyDialogThatCancelsTheLoad) {
  testing::writeBytes(temp / "export.csv", testing::kImportCSV);
  // The steps of importFrom() are spelled out here because the read has to stay queued while the
  // clock passes the delay.
  child<QAction>("importCSVItem").trigger();
  picker->choose(temp / "export.csv");
  scheduler.advance(ImportLoader::progressDelaySeconds);
  // A QPointer turns null when its object is deleted, so the check below can be made without
  // touching a dead dialog.
  const QPointer<QProgressDialog> progress = &child<QProgressDialog>("importProgress");
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->labelText(), QStringLiteral("Einträge werden gelesen …"));
  QTest::keyClick(progress.data(), Qt::Key_Escape);
  // Deletions requested with deleteLater() wait for the event loop. Sending them here lets the
  // test see the dialog gone while the read is still queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(progress.isNull());
  // The cancelled read is run all the same, so that a sheet opened by its late result would show
  // up.
  executor.runAll();
  scheduler.runDue();
  settle();
  EXPECT_EQ(sheet(), nullptr) << "what a cancelled load found is dropped";
}

TEST_F(ImportSheetTest, ClosingTheWindowClosesTheSheetWithoutImporting) {
  testing::writeBytes(temp / "export.csv", testing::kImportCSV);
  importFrom("importCSVItem", temp / "export.csv");
  ASSERT_NE(sheet(), nullptr);
  // Closes the window with the sheet still open and its entries ticked. The sheet must go along
  // with it, and the ticks must not count as consent to import.
  window->close();
  settle();
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_EQ(document(), QString::fromStdString(before));
}

TEST_F(ImportSheetTest, TheFileDialogOffersTheFiltersAndTellsTheChoice) {
  // Uses the real dialog in place of the fake picker, without the controller.
  ImportFileDialog dialogs(*window);
  // Collects the answers in order, so a second callback for the same dialog would show up as an
  // extra element.
  std::vector<std::optional<fs::path>> chosen;
  const auto remember = [&](std::optional<fs::path> picked) {
    chosen.push_back(std::move(picked));
  };
  const std::vector<std::string> filters = importNameFilters(ImportSource::csv);

  dialogs.pickFile(filters, remember);
  auto* dialog = window->findChild<QFileDialog*>("importFileDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QString::fromStdString(filters.front())});
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  // Rejecting has to reach the callback as std::nullopt. Without an answer, whoever waits for the
  // choice would go on waiting.
  dialog->reject();
  settle();

  testing::writeBytes(temp / "export.csv", testing::kImportCSV);
  dialogs.pickFile(filters, remember);
  // Looked up again because the first dialog has closed. It has the same object name, so it must
  // be deleted by now or the search could return it instead.
  dialog = window->findChild<QFileDialog*>("importFileDialog");
  ASSERT_NE(dialog, nullptr);
  // Set before the file is selected, as the bare name "export.csv" is looked up in the dialog's
  // current directory.
  dialog->setDirectory(QString::fromStdString(temp.path().string()));
  dialog->selectFile(QStringLiteral("export.csv"));
  // QFileDialog hides its override; the dialog's own accept checks the choice.
  static_cast<QDialog*>(dialog)->accept();
  settle();
  // Two dialogs give exactly two answers: none for the rejected one, then the full path of the
  // chosen file.
  EXPECT_EQ(chosen, (std::vector<std::optional<fs::path>>{std::nullopt, temp / "export.csv"}));
}

}  // namespace
}  // namespace textorra::app::editor
