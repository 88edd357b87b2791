// The editor by keyboard alone: the search field, every toolbar command, the context menus,
// closing the window; what the entry column says when it lists nothing; what a deletion
// says it removed; and the group dialogs as dialogs of the editor's own.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "app/editor/EmptyListNotice.h"
#include "app/editor/EntryList.h"
#include "app/editor/GroupNameDialog.h"
#include "tests/app/editor/EditorWindowFixture.h"
#include "tests/support/NamedChild.h"

namespace textorra::testing {
namespace {

using app::editor::EntryList;
using app::editor::GroupNameDialog;

// Key presses go to the active window and are checked by what changes in the model, in the lists
// and notices, and in the focus. Each test starts with the window open and active, because
// shortcuts and hasFocus() depend on that. Menus wait for the user inside the call that opens
// them, so they are read through menuItemsOf(), while the group dialogs stay open beside the test
// and are found by object name.
class EditorKeyboardTest : public EditorWindowTest {
 protected:
  void SetUp() override {
    openWindow();
    window->activateWindow();
    // If the window does not become active, this fatal failure in SetUp() keeps the test body from
    // running, where every key press would fail for a misleading reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  QLineEdit& search() const { return child<QLineEdit>("searchField"); }
  EntryList& list() const { return *window->findChild<EntryList*>(); }
  QListView& groupList() const { return namedChild<QListView>(*window, "groupList"); }
  QWidget& emptyList() const { return child<QWidget>("emptyListNotice"); }
  QString emptyListTitle() const { return child<QLabel>("emptyListTitle").text(); }

  // Runs `open`, which shows a menu and waits in it, and returns the menu's items.
  QStringList menuItemsOf(const std::function<void()>& open) {
    QStringList items;
    // An open menu runs its own event loop, and open() returns only once the menu is closed. The
    // timer keeps firing in that loop, so its handler can read the menu and close it.
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) {
        // About 200 polls of 10 ms, so roughly two seconds, before giving up on a menu.
        if (++polls > 200) {
          poll.stop();  // none came: the test fails on the empty list
        }
        return;
      }
      // Stopped before the menu is read and closed, so no later tick handles it a second time.
      poll.stop();
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
          items.append(action->text());
        }
      }
      // Closing the menu is what lets open() return.
      menu->close();
    });
    // Must start before open(), which would otherwise wait in the menu with nobody to close it.
    poll.start(10);
    open();
    settle();
    return items;
  }
};

TEST_F(EditorKeyboardTest, StrgFSearchesByKeysAloneAndAnEmptyResultSaysSo) {
  groupList().setFocus();  // where typed letters would switch the group
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(search().hasFocus());
  type("konto");
  EXPECT_EQ(model->query(), "konto");
  EXPECT_EQ(model->filter(), GroupFilter::all()) << "the letters did not choose a group";
  EXPECT_EQ(visibleIDs(), std::vector<std::string>{"iban"}) << "found by its hint";
  EXPECT_FALSE(emptyList().isVisibleTo(window.get()));

  // The second Strg+F comes with "konto" still in the field. If it did not select that text, the
  // query would become "kontostrom".
  press(Qt::Key_F, Qt::ControlModifier);
  type("strom");
  EXPECT_EQ(model->query(), "strom") << "Strg+F selects what was typed, so it is replaced";
  EXPECT_TRUE(emptyList().isVisibleTo(window.get()));
  EXPECT_FALSE(list().isVisibleTo(window.get()));
  EXPECT_EQ(emptyListTitle(), QStringLiteral("Keine Treffer für „strom“"));

  // Escape gives up the search first; the window stays.
  press(Qt::Key_Escape);
  EXPECT_EQ(model->query(), "");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(list().isVisibleTo(window.get()));
}

TEST_F(EditorKeyboardTest, EmptyListsTellWhyAndAnEmptyCollectionOffersAStart) {
  // A search inside a group: the notice names the search, not the group, as the reason for the
  // empty list.
  model->setFilter(GroupFilter::group("bank"));
  model->setQuery("allein");
  settle();
  EXPECT_EQ(emptyListTitle(), QStringLiteral("Keine Treffer für „allein“"));
  model->setQuery("");
  model->addGroup("Leer");
  // The group titled "Leer" is reached by the id "leer", which addGroup() derived from the title.
  model->setFilter(GroupFilter::group("leer"));
  settle();
  EXPECT_EQ(emptyListTitle(), QStringLiteral("Keine Einträge in „Leer“"));

  model->setFilter(GroupFilter::all());
  // These are all of the fixture's entries. With no query and no group chosen, the notice now
  // speaks of the whole collection.
  model->deleteSnippets({"iban", "pin", "notiz", "waise"});
  settle();
  EXPECT_EQ(emptyListTitle(), QStringLiteral("Noch keine Einträge"));
  int imports = 0;
  window->setImportHandler([&] { ++imports; });
  QPushButton* importButton = nullptr;
  QPushButton* newEntry = nullptr;
  for (QPushButton* button : emptyList().findChildren<QPushButton*>()) {
    (button->text() == QStringLiteral("Importieren …") ? importButton : newEntry) = button;
  }
  ASSERT_NE(importButton, nullptr);
  ASSERT_NE(newEntry, nullptr);
  EXPECT_TRUE(newEntry->isVisibleTo(window.get()));
  importButton->click();
  EXPECT_EQ(imports, 1);
  newEntry->click();
  settle();
  // The click made an entry, the only one now, and the list takes the place of the notice.
  EXPECT_EQ(ids().size(), 1U);
  EXPECT_FALSE(emptyList().isVisibleTo(window.get()));
}

TEST_F(EditorKeyboardTest, EveryToolbarCommandHasAKeyAndStrgWAndEscapeClose) {
  int imports = 0;
  window->setImportHandler([&] { ++imports; });
  list().setFocus();
  press(Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(imports, 1) << "Strg+I imports";

  press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  auto* dialog = window->findChild<GroupNameDialog*>(QStringLiteral("newGroupDialog"));
  ASSERT_NE(dialog, nullptr) << "Strg+Umschalt+N starts a new group";
  EXPECT_TRUE(dialog->isVisible());
  // The dialog is dismissed first, so that the keys further down reach the editor window again.
  dialog->reject();
  settle();

  // Goes by object name, so a new action whose name ends in "Action" is covered without touching
  // this test. The Delete key has a test of its own below.
  for (QAction* action : window->findChildren<QAction*>()) {
    if (action->objectName().endsWith(QLatin1String("Action")) &&
        action->objectName() != QLatin1String("deleteAction")) {
      EXPECT_FALSE(action->shortcut().isEmpty()) << action->objectName().toStdString();
    }
  }

  child<QLineEdit>("titleField").setFocus();
  model->setSelection({"waise"});
  settle();
  // Focus is set again after the selection has settled, so the Escape is sure to come from the
  // title field whatever the selection did to the focus.
  child<QLineEdit>("titleField").setFocus();
  // No search is active here, so Escape goes straight to closing; with a query it would first
  // clear that.
  press(Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible()) << "Escape from a field closes the window";

  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  list().setFocus();
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window->isVisible()) << "Strg+W closes the window";
}

TEST_F(EditorKeyboardTest, ContextMenusOpenByTheMenuKeyAndUmschaltF10) {
  model->setSelection({"waise"});
  settle();
  list().setFocus();
  const QStringList entryItems = menuItemsOf([&] { press(Qt::Key_F10, Qt::ShiftModifier); });
  EXPECT_EQ(entryItems,
            (QStringList{QStringLiteral("Duplizieren"), QStringLiteral("Verschieben nach"),
                         QStringLiteral("Löschen")}));
  const QStringList byMenuKey = menuItemsOf([&] {
    // The Menu key comes as a context menu event for the focused widget, away from the
    // pointer.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-50, -50),
                            list().mapToGlobal(QPoint(-50, -50)));
    // sendEvent() delivers at once and comes back only after the menu has closed, just as
    // menuItemsOf() expects of its argument.
    QApplication::sendEvent(&list(), &event);
  });
  EXPECT_EQ(byMenuKey, entryItems);

  // Choosing the filter makes "bank" the current group, and the group menu opened by key is about
  // that one.
  model->setFilter(GroupFilter::group("bank"));
  settle();
  groupList().setFocus();
  const QStringList groupItems = menuItemsOf([&] { press(Qt::Key_F10, Qt::ShiftModifier); });
  EXPECT_EQ(groupItems,
            (QStringList{QStringLiteral("Umbenennen …"), QStringLiteral("Gruppe löschen")}));
}

TEST_F(EditorKeyboardTest, DeletingSaysWhatWentAndStrgZBringsItBack) {
  model->setSelection({"waise"});
  settle();
  list().setFocus();
  press(Qt::Key_Delete);
  const auto& notice = child<QLabel>("statusNotice");
  EXPECT_EQ(model->snippet("waise"), nullptr);
  EXPECT_TRUE(notice.isVisibleTo(window.get()));
  EXPECT_TRUE(notice.text().contains(QStringLiteral("„Waise“ gelöscht – Strg+Z holt ihn zurück")))
      << notice.text().toStdString();

  // The deletion is undone, and the notice goes with it, since its offer to bring the entry back
  // no longer applies.
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NE(model->snippet("waise"), nullptr);
  EXPECT_FALSE(notice.isVisibleTo(window.get())) << "said until the next change";

  // With more than one entry deleted, the notice gives their number instead of a title.
  model->setSelection({"iban", "notiz"});
  settle();
  list().setFocus();
  press(Qt::Key_Delete);
  EXPECT_TRUE(notice.text().contains(QStringLiteral("2 Einträge gelöscht")));
}

TEST_F(EditorKeyboardTest, GroupDialogsAreTheEditorsOwnAndWorkByKeys) {
  press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  auto* dialog = window->findChild<GroupNameDialog*>(QStringLiteral("newGroupDialog"));
  ASSERT_NE(dialog, nullptr);
  // The keys below go to the application's focus widget, which is in the dialog only once the
  // dialog is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
    EXPECT_TRUE(button->icon().isNull()) << "no stock icon on " << button->text().toStdString();
  }
  EXPECT_GE(dialog->width(), 360) << "not a tiny window";
  EXPECT_TRUE(namedChild<QPushButton>(*dialog, "confirmButton").isDefault());
  // Typing starts without choosing a field, so this also shows that the name field has the focus
  // when the dialog opens. Return then sets off the default button checked above.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Behoerden"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  // The fixture's one group and the new one, which is added at the end and becomes the chosen
  // filter at once.
  ASSERT_EQ(model->document().groups.size(), 2U);
  EXPECT_EQ(model->document().groups.back().title, "Behoerden");
  EXPECT_EQ(model->filter(), GroupFilter::group(model->document().groups.back().id));
}

}  // namespace
}  // namespace textorra::testing
