/*
 * Checks the entry list and the sidebar beside it: what their rows say, how the selection travels
 * between view and model, and which entries a menu or a drop acts on. The filter, the groups and
 * the selection live in the model, and both views follow it, so tests change the model or the
 * widgets and compare the other side after settling. Menus and drops are called directly on the
 * widgets, without a popup or a running drag. The window has to be made before the helpers are
 * used, as they look inside it.
 */
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>

#include "app/editor/EntryList.h"
#include "app/editor/EntryListModel.h"
#include "app/editor/GroupListModel.h"
#include "app/editor/Sidebar.h"
#include "tests/app/editor/EditorWindowFixture.h"
#include "tests/support/NamedChild.h"

namespace textorra::testing {
namespace {

using app::editor::EntryList;
using app::editor::EntryListModel;
using app::editor::Sidebar;

class EntryListTest : public EditorWindowTest {
 protected:
  EntryList& list() const { return *window->findChild<EntryList*>(); }
  Sidebar& sidebar() const { return *window->findChild<Sidebar*>(); }
  QListView& groupList() const { return namedChild<QListView>(*window, "groupList"); }
  // Reads the selection from the view itself, as ids, so that it can be compared with the model's
  // own set when the two might drift apart.
  std::set<std::string> viewSelection() const {
    std::set<std::string> ids;
    for (const QModelIndex& index : list().selectionModel()->selectedIndexes()) {
      ids.insert(index.data(EntryListModel::idRole).toString().toStdString());
    }
    return ids;
  }
  // Joins each title and its count with a blank. The heading has no count, so it comes out as
  // "Gruppen " with the blank at its end.
  std::vector<std::string> sidebarTitles() const {
    std::vector<std::string> titles;
    const auto& rows = sidebar().rows();
    for (int row = 0; row < rows.rowCount(); ++row) {
      titles.push_back(
          rows.index(row).data().toString().toStdString() + " " +
          rows.index(row).data(app::editor::GroupListModel::countRole).toString().toStdString());
    }
    return titles;
  }
  // Follows the path one menu at a time: "Verschieben nach/Ohne Gruppe" steps into the submenu of
  // the first part and returns the item named by the second. A part before the last must therefore
  // name an item with a submenu.
  QAction* menuAction(QMenu& menu, const QString& path) {
    QMenu* current = &menu;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (int index = 0; index < parts.size(); ++index) {
      for (QAction* action : current->actions()) {
        if (action->text() == parts[index]) {
          if (index + 1 == parts.size()) {
            return action;
          }
          current = action->menu();
          break;
        }
      }
    }
    throw std::runtime_error("no menu item " + path.toStdString());
  }
};

TEST_F(EntryListTest, RowsShowTitleAndFirstLineOfTheMaskedValue) {
  open(R"({"version": 2, "groups": [{"id": "bank", "title": "Bankdaten"}], "snippets": [
    {"id": "pin", "title": "PIN", "group": "bank", "storage": "keychain", "sensitive": true},
    {"id": "blank", "title": "B", "value": "x"},
    {"id": "maske", "title": "Maske", "value": "12 345 678", "sensitive": true, "group": "bank"}
  ]})");
  const std::string untitled = model->addSnippet();
  // Leading empty lines are skipped, so the subtitle is the third line and not an empty one.
  setValue(untitled, "\n\ndritte Zeile\nvierte");
  // The title becomes two blanks, which count as a title and do not turn into "Ohne Titel". The
  // group id "weg" belongs to no group.
  model->update("blank", [](Snippet& snippet) {
    snippet.title = "  ";
    snippet.group = "weg";
  });
  makeWindow();
  const auto row = [&](const std::string& id) {
    const QModelIndex index = list().rows().index(list().rows().rowOf(id));
    return index.data().toString().toStdString() + " | " +
           index.data(EntryListModel::subtitleRole).toString().toStdString();
  };
  EXPECT_EQ(row("pin"), "PIN | Bankdaten · •••• im Schlüsselbund");
  EXPECT_EQ(row(untitled), "Ohne Titel | dritte Zeile");
  EXPECT_EQ(row("blank"), "   | x") << "blanks are a title; an unknown group adds nothing";
  // The mask leaves the last four characters after dropping blanks: "12 345 678" becomes
  // "12345678" and shows "5678". A keychain entry shows no part of its value.
  EXPECT_EQ(row("maske"), "Maske | Bankdaten · •••• 5678");

  model->setFilter(GroupFilter::group("bank"));
  settle();
  EXPECT_EQ(row("pin"), "PIN | •••• im Schlüsselbund") << "no group title under the group";
}

TEST_F(EntryListTest, SidebarCountsIgnoreTheSearchAndUngroupedStaysWhileChosen) {
  openWindow();
  // Four entries in all: "iban" and "pin" in the group, "notiz" and "waise" outside it.
  EXPECT_EQ(sidebarTitles(), (std::vector<std::string>{"Alle Einträge 4", "Ohne Gruppe 2",
                                                       "Gruppen ", "Bankdaten 2"}));
  child<QLineEdit>("searchField").setText(QStringLiteral("IBAN"));
  settle();
  EXPECT_EQ(list().rows().rowCount(), 1);
  EXPECT_EQ(sidebarTitles()[0], "Alle Einträge 4");

  child<QLineEdit>("searchField").clear();
  // Ungrouped has to be chosen before its two entries move away, because an empty ungrouped row
  // stays only while it is the filter.
  model->setFilter(GroupFilter::ungrouped());
  model->move({"notiz", "waise"}, "bank");
  settle();
  EXPECT_EQ(sidebarTitles()[1], "Ohne Gruppe 0") << "kept while it is the chosen row";
  // Choosing another filter lets the empty row go, and the group now counts its two entries plus
  // the two moved ones.
  model->setFilter(GroupFilter::all());
  settle();
  EXPECT_EQ(sidebarTitles(),
            (std::vector<std::string>{"Alle Einträge 4", "Gruppen ", "Bankdaten 4"}));

  // A click below the rows chooses "Alle Einträge".
  model->setFilter(GroupFilter::group("bank"));
  settle();
  QListView& groups = groupList();
  // Aims five pixels above the lower edge, so the list must be tall enough to leave room under its
  // last row. The filter is read without settling, so the click has to set it at once.
  QTest::mouseClick(groups.viewport(), Qt::LeftButton, {},
                    QPoint(10, groups.viewport()->height() - 5));
  EXPECT_EQ(model->filter(), GroupFilter::all());
}

TEST_F(EntryListTest, SelectionSurvivesASearchThatHidesIt) {
  openWindow();
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                    list().visualRect(list().rows().index(list().rows().rowOf("iban"))).center());
  settle();
  EXPECT_EQ(model->selection(), std::set<std::string>{"iban"});

  // The search takes the selected row out of the view. That loss must not be written back to the
  // model as an empty selection.
  child<QLineEdit>("searchField").setText(QStringLiteral("Waise"));
  settle();
  EXPECT_EQ(list().rows().rowCount(), 1);
  child<QLineEdit>("searchField").clear();
  settle();
  EXPECT_EQ(model->selection(), std::set<std::string>{"iban"});
  // The model kept the id, and the returning row has to be selected again in the view as well.
  EXPECT_EQ(viewSelection(), std::set<std::string>{"iban"});
}

TEST_F(EntryListTest, ContextMenuActsOnTheSelectionOnlyWhenItHoldsTheClickedEntry) {
  openWindow();
  model->setSelection({"notiz", "waise"});
  settle();

  // A secondary click leaves the selection as it is.
  QTest::mouseClick(list().viewport(), Qt::RightButton, {},
                    list().visualRect(list().rows().index(list().rows().rowOf("iban"))).center());
  settle();
  EXPECT_EQ(model->selection(), (std::set<std::string>{"notiz", "waise"}));

  // "iban" lies outside the selection, so the move affects it alone: "pin" stays in the group and
  // the selected entries stay selected.
  auto outside = list().entryMenu("iban");
  ASSERT_NE(outside, nullptr);
  menuAction(*outside, QStringLiteral("Verschieben nach/Ohne Gruppe"))->trigger();
  settle();
  EXPECT_FALSE(entry("iban").group);
  EXPECT_EQ(entry("pin").group, "bank");
  EXPECT_EQ(model->selection(), (std::set<std::string>{"notiz", "waise"}));

  // "notiz" belongs to the selection, so "waise" moves along with it.
  auto inside = list().entryMenu("notiz");
  menuAction(*inside, QStringLiteral("Verschieben nach/Bankdaten"))->trigger();
  settle();
  EXPECT_EQ(entry("notiz").group, "bank");
  EXPECT_EQ(entry("waise").group, "bank");

  // Duplicating differs from moving: "waise" is one of two selected entries, yet four entries
  // become five, not six.
  auto copy = list().entryMenu("waise");
  menuAction(*copy, QStringLiteral("Duplizieren"))->trigger();
  settle();
  EXPECT_EQ(ids().size(), 5U) << "only the clicked entry is copied";

  int asked = 0;
  std::set<std::string> askedFor;
  // Listens beside the window, which carries out the deletion itself, so the signal's ids and the
  // result can both be checked.
  QObject::connect(&list(), &EntryList::deleteRequested, [&](const std::set<std::string>& ids) {
    ++asked;
    askedFor = ids;
  });
  model->setSelection({"iban", "waise"});
  settle();
  // Neither entry lies in the keychain, so no question holds the deletion up and five entries
  // become three.
  auto remove = list().entryMenu("waise");
  menuAction(*remove, QStringLiteral("Löschen"))->trigger();
  EXPECT_EQ(askedFor, (std::set<std::string>{"iban", "waise"}));
  settle();
  EXPECT_EQ(ids().size(), 3U) << "the window deleted both at once";

  // The delete key with an empty selection asks for nothing to be deleted.
  model->setSelection({});
  settle();
  list().setFocus();
  QTest::keyClick(&list(), Qt::Key_Delete);
  // The key still sends the signal, with an empty set, so whoever handles it must take that as
  // nothing to do.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(askedFor.empty());
  EXPECT_EQ(ids().size(), 3U);
}

TEST_F(EntryListTest, RowsDragTheirIdsAndOnlyOurOwnDragsMoveEntries) {
  openWindow();
  const EntryListModel& rows = list().rows();
  // mimeData() hands its object to the caller, hence the unique_ptr. The rows go in as "waise",
  // "notiz" and come out the other way round, so the text does not follow the order of the call.
  std::unique_ptr<QMimeData> dragged(
      rows.mimeData({rows.index(rows.rowOf("waise")), rows.index(rows.rowOf("notiz"))}));
  EXPECT_EQ(dragged->text(), QStringLiteral("notiz\nwaise")) << "other applications get the ids";

  const int bankRow = sidebar().rows().rowOf(GroupFilter::group("bank"));
  const int allRow = sidebar().rows().rowOf(GroupFilter::all());
  // "Alle Einträge" is a view of everything and no group, so there is nothing an entry could be
  // moved into.
  EXPECT_FALSE(sidebar().takesDrag(*dragged, &list(), allRow)) << "no drop on Alle Einträge";
  EXPECT_TRUE(sidebar().dropEntries(*dragged, &list(), bankRow));
  EXPECT_EQ(entry("waise").group, "bank");
  EXPECT_EQ(entry("notiz").group, "bank");
  // One undo takes back the whole drop. The last check on "waise" depends on it, as the entry must
  // start without a group.
  model->undo();

  // Text or our own type from another application (no source here) changes nothing.
  QMimeData outsideText;
  outsideText.setText(QStringLiteral("waise"));
  QMimeData forged;
  // Carries the right type but comes without a source widget. The source decides, so the type
  // alone must not be enough to move an entry.
  forged.setData(QLatin1String(app::editor::entryIDsMimeType), "waise");
  for (const QMimeData* data :
       {static_cast<const QMimeData*>(&outsideText), static_cast<const QMimeData*>(&forged)}) {
    EXPECT_FALSE(sidebar().dropEntries(*data, nullptr, bankRow));
    const QPoint at = groupList().visualRect(sidebar().rows().index(bankRow)).center();
    // Sends the same data as a real drop event to the viewport, in case the view would handle it
    // past dropEntries(). With no drag running in this process the event has no source.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(groupList().viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
  }
  EXPECT_FALSE(entry("waise").group);
  EXPECT_FALSE(list().acceptDrops()) << "the entry list takes no drops at all";
  // A scroll area receives its drops on the viewport, so the list's own setting is not enough to
  // check.
  EXPECT_FALSE(list().viewport()->acceptDrops());
}

}  // namespace
}  // namespace textorra::testing
