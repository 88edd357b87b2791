/*
 * Drives the editor window through its actions, keys, dialogs and menus, and reads the outcome
 * from the model, the views or the bytes of the file. Widgets are found by object name or type, so
 * renaming an object in the window breaks these tests. Changes made through the model reach the
 * window in later event turns, which is why most steps settle before they look. Autosave and
 * reload run on the fixture's scheduler, so time passes only where a test advances it.
 */
#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include "app/editor/EntryList.h"
#include "app/editor/EntryListModel.h"
#include "app/editor/GroupListModel.h"
#include "app/editor/GroupNameDialog.h"
#include "app/editor/ModelBridge.h"
#include "app/editor/Sidebar.h"
#include "tests/app/editor/EditorWindowFixture.h"

namespace textorra::testing {
namespace {

using app::editor::EditorWindow;
using app::editor::EntryList;
using app::editor::EntryListModel;
using app::editor::GroupNameDialog;
using app::editor::ModelBridge;

// Throws when the name is unknown, so the running test fails with that name instead of going on
// with a null reference.
QAction& action(const EditorWindow& window, const char* name) {
  auto* found = window.findChild<QAction*>(QLatin1String(name));
  if (!found) {
    throw std::runtime_error(std::string("no action ") + name);
  }
  return *found;
}

// Returns null when there is no such dialog, which the delete test uses to show that nothing was
// asked. The search ignores visibility, so a closed dialog that still exists is found as well.
template <typename Dialog>
Dialog* openDialog(const EditorWindow& window, const char* name) {
  return window.findChild<Dialog*>(QLatin1String(name));
}

// Compares the whole text, including any mnemonic ampersand. It leaves right after the click,
// because closing the box may destroy the buttons still in the list.
void clickButton(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) {
      button->click();
      return;
    }
  }
  throw std::runtime_error("no button " + text.toStdString());
}

TEST_F(EditorWindowTest, ToolbarActionsReachTheModel) {
  openWindow();
  EXPECT_FALSE(action(*window, "undoAction").isEnabled());
  EXPECT_FALSE(action(*window, "redoAction").isEnabled());
  EXPECT_FALSE(action(*window, "deleteAction").isEnabled());
  EXPECT_FALSE(action(*window, "importAction").isEnabled()) << "no import handler yet";

  action(*window, "newEntryAction").trigger();
  settle();
  // The fixture's file holds four entries, so the new one is the fifth; it is added last and
  // becomes the only selected one.
  ASSERT_EQ(ids().size(), 5U);
  EXPECT_EQ(model->selection(), std::set<std::string>{ids().back()});
  EXPECT_TRUE(action(*window, "undoAction").isEnabled());
  EXPECT_TRUE(action(*window, "deleteAction").isEnabled());

  action(*window, "undoAction").trigger();
  settle();
  EXPECT_EQ(ids().size(), 4U);
  EXPECT_TRUE(action(*window, "redoAction").isEnabled());
  action(*window, "redoAction").trigger();
  settle();
  EXPECT_EQ(ids().size(), 5U);

  // A new entry without a title is not written yet, and holds nothing else up.
  const std::string before = fileBytes();
  action(*window, "saveAction").trigger();
  EXPECT_EQ(model->saveStatus(), EditorSaveStatus::saved());
  EXPECT_EQ(fileBytes(), before);
  setTitle(ids().back(), "Neu benannt");
  action(*window, "saveAction").trigger();
  EXPECT_FALSE(model->isDirty());
  EXPECT_NE(fileBytes().find("Neu benannt"), std::string::npos);

  int imports = 0;
  // The window is destroyed in TearDown, after this local counter is gone, so nothing may trigger
  // the import action once the test body ends.
  window->setImportHandler([&] { ++imports; });
  action(*window, "importAction").trigger();
  EXPECT_EQ(imports, 1);
}

// QLineEdit has its own undo on the same keys. The entry and the field are both checked, since an
// undo kept inside the field would leave the model behind.
TEST_F(EditorWindowTest, ShortcutsAreTheLinuxOnesAndUndoReachesTheModelFromAField) {
  openWindow();
  EXPECT_EQ(action(*window, "newEntryAction").shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
  EXPECT_EQ(action(*window, "undoAction").shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  EXPECT_EQ(action(*window, "redoAction").shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
  EXPECT_EQ(action(*window, "saveAction").shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
  EXPECT_EQ(action(*window, "redoAction").toolTip(),
            QStringLiteral("Wiederholen (Strg+Umschalt+Z)"));

  // Keyboard focus takes effect only in an active window, so the field could not be relied on to
  // hold it without this wait.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  model->setSelection({"waise"});
  settle();
  auto& title = child<QLineEdit>("titleField");
  title.setFocus();
  // With the old title selected the first key replaces it; otherwise the letters would be added to
  // "Waise".
  title.selectAll();
  QTest::keyClicks(&title, "Neu");
  settle();
  EXPECT_EQ(entry("waise").title, "Neu");

  // Three keystrokes made "Neu", yet one undo brings back "Waise": typing in a field counts as a
  // single step.
  QTest::keyClick(&title, Qt::Key_Z, Qt::ControlModifier);
  settle();
  EXPECT_EQ(entry("waise").title, "Waise");
  EXPECT_EQ(title.text(), QStringLiteral("Waise"));
  QTest::keyClick(&title, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  settle();
  EXPECT_EQ(entry("waise").title, "Neu");

  // With nothing to undo the shortcut does nothing.
  model->undo();
  settle();
  // One undo after the redo empties the history, which confirms that the typing left no further
  // steps behind.
  ASSERT_FALSE(model->canUndo());
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  settle();
  EXPECT_EQ(entry("waise").title, "Waise");
}

TEST_F(EditorWindowTest, DeletingAsksOnlyForKeychainValues) {
  openWindow();
  model->setSelection({"waise"});
  settle();
  action(*window, "deleteAction").trigger();
  settle();
  EXPECT_EQ(ids(), (std::vector<std::string>{"iban", "pin", "notiz"})) << "deleted at once";
  EXPECT_EQ(openDialog<QMessageBox>(*window, "keychainDeleteConfirmation"), nullptr);

  model->setSelection({"iban", "pin"});
  settle();
  // The dialog must exist when trigger() returns and must not block in an event loop of its own,
  // or the test would never reach the next line. That is why nothing settles in between.
  action(*window, "deleteAction").trigger();
  auto* box = openDialog<QMessageBox>(*window, "keychainDeleteConfirmation");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Schlüsselbund-Werte löschen?"));
  EXPECT_EQ(box->informativeText(),
            QStringLiteral("Die Werte liegen im Schlüsselbund. Solange der Editor offen ist, holt "
                           "Strg+Z sie zurück; beim Schließen werden sie endgültig entfernt."));
  clickButton(*box, QStringLiteral("Abbrechen"));
  settle();
  EXPECT_EQ(ids(), (std::vector<std::string>{"iban", "pin", "notiz"}));

  // Cancelling left the model's selection in place, so the same two entries are asked about again
  // without selecting them anew.
  action(*window, "deleteAction").trigger();
  box = openDialog<QMessageBox>(*window, "keychainDeleteConfirmation");
  ASSERT_NE(box, nullptr);
  clickButton(*box, QStringLiteral("Löschen"));
  settle();
  EXPECT_EQ(ids(), (std::vector<std::string>{"notiz"})) << "the file entry goes with the other";
}

TEST_F(EditorWindowTest, GroupDialogsTrimNewNamesKeepRenamedOnesAndIgnoreBlankOnes) {
  openWindow();
  // A fatal assertion in here leaves only the lambda, not the test, so the checks after each call
  // still run.
  const auto create = [&](const QString& name) {
    action(*window, "newGroupAction").trigger();
    auto* dialog = openDialog<GroupNameDialog>(*window, "newGroupDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->name(), QString()) << "every new-group dialog starts empty";
    dialog->setName(name);
    dialog->accept();
    settle();
  };

  // Trimming two blanks, a tab and a blank leaves nothing, so no group is added and the filter
  // stays where it was.
  create(QStringLiteral("  \t "));
  EXPECT_EQ(model->document().groups.size(), 1U);
  EXPECT_EQ(model->filter(), GroupFilter::all());

  // The no-break space at the end is trimmed like the ordinary blanks in front.
  create(QStringLiteral("  Privat\u00a0"));
  ASSERT_EQ(model->document().groups.size(), 2U);
  const SnippetGroup privat = model->document().groups.back();
  EXPECT_EQ(privat.title, "Privat");
  EXPECT_EQ(model->filter(), GroupFilter::group(privat.id)) << "the new group is chosen";

  create(QStringLiteral("Bankdaten"));
  ASSERT_EQ(model->document().groups.size(), 3U) << "a duplicate name is a group of its own";
  // Groups are told apart by id, so this second "Bankdaten" must not take over the existing
  // "bank".
  EXPECT_NE(model->document().groups.back().id, "bank");

  // Renaming from the group's context menu, prefilled with its title.
  auto& sidebar = *window->findChild<app::editor::Sidebar*>();
  // Looked up after the last group is created, because both renames below reuse this row.
  const int bankRow = sidebar.rows().rowOf(GroupFilter::group("bank"));
  const auto rename = [&](const QString& name) {
    auto menu = sidebar.groupMenu(bankRow);
    ASSERT_NE(menu, nullptr);
    // The action is taken by position, so renaming has to stay the first item of the group's menu.
    menu->actions().at(0)->trigger();
    auto* dialog = openDialog<GroupNameDialog>(*window, "renameGroupDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->name(), QString::fromStdString(model->groupTitle("bank").value()));
    dialog->setName(name);
    dialog->accept();
    settle();
  };
  // Three blanks are refused, so the next dialog still opens with "Bankdaten".
  rename(QStringLiteral("   "));
  EXPECT_EQ(model->groupTitle("bank"), "Bankdaten");
  rename(QStringLiteral(" Konten "));
  EXPECT_EQ(model->groupTitle("bank"), " Konten ") << "a rename keeps the blanks as typed";

  // A cancelled dialog changes nothing.
  action(*window, "newGroupAction").trigger();
  auto* dialog = openDialog<GroupNameDialog>(*window, "newGroupDialog");
  ASSERT_NE(dialog, nullptr);
  dialog->setName(QStringLiteral("Verworfen"));
  dialog->reject();
  settle();
  EXPECT_EQ(model->document().groups.size(), 3U);
}

TEST_F(EditorWindowTest, OpeningCountsFirstAndClosingSavesBeforeItCountsDown) {
  open();
  // Built by hand rather than through openWindow(), so that the signals are connected before the
  // first show and its "appeared" is not missed.
  window = std::make_unique<EditorWindow>(*model, *store, scheduler, files);
  std::vector<std::string> calls;
  QObject::connect(window.get(), &EditorWindow::appeared, [&] { calls.push_back("appeared"); });
  // Reads the file while the signal is being delivered, which is what reveals whether the save
  // came before it or after.
  QObject::connect(window.get(), &EditorWindow::disappeared, [&] {
    calls.push_back(fileBytes().find("Spät") != std::string::npos ? "disappeared after saving"
                                                                  : "disappeared unsaved");
  });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(calls, std::vector<std::string>{"appeared"});

  // Closing within the autosave's wait saves once, before the window counts as closed.
  setTitle("waise", "Spät");
  // Only 0.3 of the 0.6 seconds have passed, so the write seen at closing cannot come from the
  // autosave timer.
  scheduler.advance(0.3);
  window->close();
  EXPECT_EQ(calls, (std::vector<std::string>{"appeared", "disappeared after saving"}));
  // The cancelled autosave does not save again.
  const std::string saved = fileBytes();
  scheduler.advance(1.0);
  EXPECT_EQ(fileBytes(), saved);

  // Closing must leave the window object alive, since it is shown again here. Two openings and two
  // closings give four calls, and without settling they have to arrive during show() and close()
  // themselves.
  window->show();
  window->close();
  EXPECT_EQ(calls.size(), 4U) << "every opening counts once, every closing once";
}

// Another program changes the file: the store's news reach the window's views through the
// model only, once when the model takes the file up, and not at all while the model keeps
// its own edits instead.
TEST_F(EditorWindowTest, TheViewsFollowTheModelNotTheStore) {
  openWindow();
  store->startWatching();
  auto* bridge = window->findChild<ModelBridge*>();
  ASSERT_NE(bridge, nullptr);
  QSignalSpy documentNews(bridge, &ModelBridge::documentChanged);
  const auto& list = *window->findChild<EntryList*>();
  // Plays the other program: it writes the bytes, reports the change through the watcher and lets
  // the store's reload delay run out, as the store does not read the file before that.
  const auto changeFileOutside = [&](std::string_view bytes) {
    writeFile(bytes);
    watcher.fire(file);
    scheduler.advance(SnippetStore::reloadDelaySeconds);
    settle();
  };

  changeFileOutside(R"({"version": 2, "snippets": [{"id": "neu", "title": "Neu", "value": "a"}]})");
  EXPECT_EQ(documentNews.count(), 1);
  EXPECT_EQ(list.model()->rowCount(), 1);

  // An edit of its own turns the next outside change into a conflict, in which the model keeps
  // "neu".
  setValue("neu", "lokal");
  settle();
  // Drops the news of the local edit, so the count below covers the outside change alone.
  documentNews.clear();
  changeFileOutside(R"({"version": 2, "snippets": [{"id": "b", "title": "B", "value": "b"}]})");
  ASSERT_TRUE(model->hasExternalChange());
  EXPECT_EQ(documentNews.count(), 0) << "the window followed the store's reload";
  ASSERT_EQ(list.model()->rowCount(), 1);
  // Both versions of the file hold one entry, so the row count cannot tell them apart; the id can.
  EXPECT_EQ(list.model()->index(0, 0).data(EntryListModel::idRole).toString(),
            QStringLiteral("neu"));
}

// At 0.8 seconds the first edit is older than the wait, but the second is only 0.4 old, so nothing
// is written. Another 0.25 makes 0.65 since the last edit, and the save follows.
TEST_F(EditorWindowTest, AutosaveWaitsForAPauseOfSixTenths) {
  openWindow();
  const std::string before = fileBytes();
  setValue("waise", "a");
  scheduler.advance(0.4);
  setValue("waise", "ab");
  scheduler.advance(0.4);
  EXPECT_EQ(fileBytes(), before) << "typing on restarts the wait";
  scheduler.advance(0.25);
  EXPECT_NE(fileBytes().find("\"ab\""), std::string::npos);
  EXPECT_FALSE(model->isDirty());
}

}  // namespace
}  // namespace textorra::testing
