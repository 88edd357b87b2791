/*
 * Drives the picker's view with real key presses and mouse clicks and checks it against the model
 * behind it. Input travels from the search field, list or buttons either into the model or out
 * through a callback; changes made in the model directly must show up in the widgets again. The
 * fixture records each callback, so a test can tell which entry was chosen, what was to be created
 * and which heights were reported. Tests open a session, show and activate the window, and then
 * send input. Several also read what accessibility reports, including that masked values do not
 * leak into it.
 */
#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/panel/PanelRows.h"
#include "app/panel/PanelView.h"
#include "tests/app/panel/FakePanelPermissions.h"
#include "tests/support/Fakes.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

Snippet entry(const std::string& id, const std::string& title, const std::string& value = "Wert",
              bool sensitive = false, SnippetStorage storage = SnippetStorage::file) {
  return Snippet(id, title, {}, std::nullopt, std::nullopt, value, sensitive, storage);
}

// Number, id and row position agree, e.g. row 2 is e2 with the title Eintrag 2, so a chosen id
// tells the position.
std::vector<Snippet> numberedEntries(int count) {
  std::vector<Snippet> result;
  for (int number = 0; number < count; ++number) {
    const std::string text = std::to_string(number);
    result.push_back(entry("e" + text, "Eintrag " + text));
  }
  return result;
}

class PanelViewTest : public ::testing::Test {
 protected:
  // The view is built after the model and the permissions it works on. Each callback just records
  // its call, so choosing or cancelling does not close the view and a test can go on.
  void SetUp() override {
    view = std::make_unique<PanelView>(
        model, permissions,
        PanelView::Callbacks{
            [this](const Snippet& snippet) { chosen.push_back(snippet.id); }, [this] { ++cancels; },
            [this] { ++submits; }, [this](const std::string& title) { created.push_back(title); },
            [this] { ++fillForms; }, [this](double height) { heights.push_back(height); }});
    view->resize(560, 380);
  }

  // Keeps the session's id, which later calls such as setFormHint and applyTavo have to pass
  // along.
  void open(const std::vector<Snippet>& snippets) {
    session = model.open(std::nullopt, snippets, {}, {});
  }

  // Keyboard focus needs an active window, so tests call this before they send keys or check
  // hasFocus(). The last step lets queued focus and layout events arrive.
  void showAndActivate() {
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QApplication::processEvents();
  }

  // Finds a widget by object name and type. The result is null if either does not match, so these
  // names are part of what the tests rely on.
  template <typename T>
  T* child(const char* name) const {
    return view->findChild<T*>(QString::fromUtf8(name));
  }
  QLineEdit* search() const { return child<QLineEdit>("search"); }
  QListView* list() const { return child<QListView>("rows"); }

  // Sent to the view itself and not to the search field, so the shortcuts have to work for the
  // picker as a whole.
  void ctrl(Qt::Key key) { QTest::keyClick(view.get(), key, Qt::ControlModifier); }

  testing::CountingRandomSource random;
  testing::ManualScheduler clockScheduler;
  testing::ManualClock clock{clockScheduler, 800000000};
  PanelModel model{TavoThresholds::standard, random, clock};
  testing::FakePanelPermissions permissions;
  std::unique_ptr<PanelView> view;
  Uuid session;
  std::vector<std::string> chosen;
  std::vector<std::string> created;
  std::vector<double> heights;
  int cancels = 0;
  int submits = 0;
  int fillForms = 0;
};

TEST_F(PanelViewTest, TypingFiltersThroughTheModelAndTheFieldFollowsItWithoutEditLoops) {
  open({entry("konto", "Kontonummer"), entry("name", "Name"), entry("ort", "Wohnort")});
  showAndActivate();
  EXPECT_TRUE(search()->hasFocus());
  QTest::keyClicks(search(), "kont");
  EXPECT_EQ(model.query(), "kont");
  // Of the three titles, Kontonummer alone contains the text typed.
  ASSERT_EQ(model.items().size(), 1U);
  EXPECT_EQ(list()->model()->rowCount(), 1);
  EXPECT_EQ(list()->model()->index(0, 0).data().toString(), "Kontonummer");

  // Typing in the middle keeps the cursor where it is: the field is not set back.
  search()->setCursorPosition(2);
  // The x goes in at position 2 and the cursor moves to 3. Setting the field's text from the model
  // would put it at the end, 5.
  QTest::keyClick(search(), Qt::Key_X);
  EXPECT_EQ(model.query(), "koxnt");
  EXPECT_EQ(search()->cursorPosition(), 3);

  model.open(std::nullopt, {entry("a", "A")}, {}, {});
  EXPECT_EQ(search()->text(), "") << "a new session clears the field";
}

TEST_F(PanelViewTest, ArrowsMoveTheSelectionAndTheListKeepsItVisible) {
  // More rows than fit into a view 380 points high, so reaching row 20 requires scrolling.
  open(numberedEntries(30));
  showAndActivate();
  for (int step = 0; step < 20; ++step) {
    QTest::keyClick(search(), Qt::Key_Down);
  }
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{20});
  const QRect row = list()->visualRect(list()->model()->index(20, 0));
  // visualRect() is in viewport coordinates, so the row is fully visible exactly if the viewport's
  // rectangle contains it.
  EXPECT_TRUE(list()->viewport()->rect().contains(row)) << "row 20 is scrolled into view";
  QTest::keyClick(search(), Qt::Key_Up);
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{19});
  EXPECT_EQ(search()->text(), "") << "the arrows never reach the field";
}

// What accessibility reports of the list: its selected rows (from the view's selection)
// and its current row, which Qt reports as the focused one.
struct ListSelection {
  QList<int> selected;
  int current = -1;

  bool operator==(const ListSelection&) const = default;
};

TEST_F(PanelViewTest, TheHighlightIsTheListsAccessibleSelectionAndCurrentRow) {
  open(numberedEntries(4));
  showAndActivate();
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list());
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(rows->tableInterface(), nullptr);
  // Reads both values anew on each call. They come from different places, the selection from the
  // accessibility table and the current row from the list, and have to agree.
  const auto reported = [&] {
    return ListSelection{rows->tableInterface()->selectedRows(), list()->currentIndex().row()};
  };
  // A new session starts with the first row highlighted, without any key press.
  EXPECT_EQ(reported(), (ListSelection{{0}, 0}));
  EXPECT_EQ(rows->child(0)->text(QAccessible::Name), "Eintrag 0");

  QTest::keyClick(search(), Qt::Key_Down);
  EXPECT_EQ(reported(), (ListSelection{{1}, 1}));
  EXPECT_TRUE(search()->hasFocus()) << "the keyboard stays in the search field";

  // A click chooses without moving the selection, the reported one included.
  const ListSelection before = reported();
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                    list()->visualRect(list()->model()->index(2, 0)).center());
  EXPECT_EQ(chosen, std::vector<std::string>{"e2"});
  EXPECT_EQ(reported(), before);

  // New rows, and no highlight at all, follow the model too.
  QTest::keyClicks(search(), "3");
  // The filter leaves Eintrag 3 alone, so the highlight returns to row 0 of a shorter list.
  ASSERT_EQ(model.items().size(), 1U);
  EXPECT_EQ(reported(), (ListSelection{{0}, 0}));
  open(numberedEntries(2));
  // Skipping because of a password field removes the highlight. The list must then report no
  // selected row and an invalid current index, whose row is -1.
  model.skipTavo(TavoSkipReason::secureField);
  ASSERT_EQ(model.selectedIndex(), std::nullopt);
  EXPECT_EQ(reported(), (ListSelection{{}, -1}));
}

TEST_F(PanelViewTest, ReturnChoosesTheSelectedRowAndEscapeCancels) {
  open(numberedEntries(3));
  showAndActivate();
  // A password field leaves nothing selected: Return does nothing and is consumed.
  model.skipTavo(TavoSkipReason::secureField);
  ASSERT_EQ(model.selectedIndex(), std::nullopt);
  QTest::keyClick(search(), Qt::Key_Return);
  EXPECT_TRUE(chosen.empty());

  // With nothing selected the first Down goes to row 0 and the second to row 1, hence e1.
  QTest::keyClick(search(), Qt::Key_Down);
  QTest::keyClick(search(), Qt::Key_Down);
  QTest::keyClick(search(), Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<std::string>{"e1"});
  QTest::keyClick(search(), Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
}

TEST_F(PanelViewTest, NumberShortcutsChooseByPositionAndFillFormNeedsTheHint) {
  open(numberedEntries(5));
  showAndActivate();
  // Moves the selection to row 1 first, so that the shortcuts below prove to go by position and
  // not by selection.
  QTest::keyClick(search(), Qt::Key_Down);
  ctrl(Qt::Key_3);
  ctrl(Qt::Key_1);
  ctrl(Qt::Key_7);  // beyond the list
  EXPECT_EQ(chosen, (std::vector<std::string>{"e2", "e0"}));

  // Without a form hint the shortcut does nothing and the chip is hidden; the hint enables both.
  ctrl(Qt::Key_F);
  EXPECT_EQ(fillForms, 0);
  EXPECT_FALSE(child<QWidget>("fillFormChip")->isVisible());
  model.setFormHint(true, session);
  EXPECT_TRUE(child<QWidget>("fillFormChip")->isVisible());
  ctrl(Qt::Key_F);
  QTest::mouseClick(child<QWidget>("fillFormChip"), Qt::LeftButton);
  // One call from the shortcut and one from the click on the chip.
  EXPECT_EQ(fillForms, 2);
}

TEST_F(PanelViewTest, AClickChoosesItsRowAtOnceWhateverIsSelected) {
  open(numberedEntries(4));
  showAndActivate();
  const QRect third = list()->visualRect(list()->model()->index(2, 0));
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(chosen, std::vector<std::string>{"e2"});
  // Choosing by click leaves the highlight on row 0, so the row has to come from the click
  // position.
  EXPECT_EQ(model.selectedIndex(), PanelModel::Row{0}) << "the selection does not move";
}

TEST_F(PanelViewTest, EmptyStatesOfferToCreateTheEntry) {
  open({});
  showAndActivate();
  auto* message = child<QLabel>("emptyMessage");
  auto* button = child<QPushButton>("emptyButton");
  ASSERT_TRUE(message->isVisible());
  EXPECT_EQ(message->text(), "Noch keine Einträge");
  EXPECT_EQ(button->text(), "Ersten Eintrag anlegen …");
  // Shortcut and button lead to the same callback, here with an empty title because nothing was
  // searched for.
  ctrl(Qt::Key_N);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(created, (std::vector<std::string>{"", ""}));

  open({entry("a", "Adresse")});
  QApplication::processEvents();  // the search field takes the focus back
  // The blanks around the search are removed both from the message and from the title passed on.
  QTest::keyClicks(search(), "  zzz ");
  EXPECT_EQ(message->text(), "Kein Eintrag für „zzz“");
  EXPECT_EQ(button->text(), "„zzz“ als neuen Eintrag anlegen …");
  ctrl(Qt::Key_N);
  EXPECT_EQ(created.back(), "zzz");

  // Blanks alone show the whole list, and Strg+N only works on the empty state.
  search()->clear();
  QTest::keyClicks(search(), "   ");
  EXPECT_FALSE(message->isVisible());
  ctrl(Qt::Key_N);
  // Still two calls from the first empty state and one for zzz; the last Strg+N added none.
  EXPECT_EQ(created.size(), 3U);
}

TEST_F(PanelViewTest, TheAccessibilityBarAsksForThePermissionAndChangesTheHeight) {
  // Withdrawn before the window is shown, so the first height already includes the bar: 216 for
  // three rows plus 40.
  permissions.setGranted(false);
  open(numberedEntries(3));
  showAndActivate();
  EXPECT_EQ(heights, std::vector<double>{256}) << "reported once when shown";
  auto* bar = child<QWidget>("accessibilityBar");
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->height(), 40);
  EXPECT_NE(bar->findChild<QLabel*>(), nullptr);
  QTest::mouseClick(child<QPushButton>("allowAccessibility"), Qt::LeftButton);
  EXPECT_EQ(permissions.requests, 1);

  // The change signal alone has to hide the bar and report the smaller height; nothing else
  // prompts the view here.
  permissions.setGranted(true);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(heights.back(), 216);
  open(numberedEntries(8));
  EXPECT_EQ(heights.back(), 380);
  // The three reports are 256, 216 and 380, one for each actual change of height.
  EXPECT_EQ(heights.size(), 3U);
}

TEST_F(PanelViewTest, QuestionsCoverTheListWalkWithReturnAndGoBackWithEscape) {
  open(numberedEntries(3));
  // Gives the view a visible chip, so that its disappearance behind the questions can be checked.
  model.setFormHint(true, session);
  showAndActivate();
  model.ask({"Name", "Ort"}, entry("brief", "Brief"));
  QApplication::processEvents();
  auto* form = child<QWidget>("questionForm");
  ASSERT_TRUE(form->isVisible());
  // The form covers the view up to a margin of one pixel on each side, so no row can be seen or
  // clicked beneath it.
  EXPECT_TRUE(form->geometry().contains(view->rect().adjusted(1, 1, -1, -1)));
  // Disabled at once, because the chip stays visible for a moment while it fades.
  EXPECT_FALSE(child<QWidget>("fillFormChip")->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !child<QWidget>("fillFormChip")->isVisible(); }))
      << "the chip fades out";
  EXPECT_EQ(heights.back(), 380);
  EXPECT_NE(form->findChild<QLabel*>()->text().indexOf("Angaben für „Brief“"), -1);

  // The fields come in the order of the questions, so index 0 is Name and index 1 is Ort.
  auto fields = form->findChildren<QLineEdit*>();
  ASSERT_EQ(fields.size(), 2);
  EXPECT_TRUE(fields[0]->hasFocus());
  QTest::keyClicks(fields[0], "Erika");
  // The answer is in the model while typing, before Return or a change of field.
  EXPECT_EQ(model.answers().at("Name"), "Erika");
  // Return in a field that is not the last moves on to the next; in the last one, below, it
  // submits.
  QTest::keyClick(fields[0], Qt::Key_Return);
  EXPECT_TRUE(fields[1]->hasFocus());
  // The list's shortcuts have to rest while the form covers it, or a hidden row would be chosen.
  ctrl(Qt::Key_1);
  ctrl(Qt::Key_F);
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(fillForms, 0);
  QTest::keyClick(fields[1], Qt::Key_Return);
  EXPECT_EQ(submits, 1);
  QTest::mouseClick(form->findChild<QPushButton*>("submitAnswers"), Qt::LeftButton);
  EXPECT_EQ(submits, 2) << "also without every answer";

  // Escape in a field ends the questions from inside the field's own key handling.
  QTest::keyClick(fields[1], Qt::Key_Escape);
  // The first Escape leads back to the list: the questions are gone, the entries are still there
  // and the height is that of three rows again.
  EXPECT_TRUE(model.questions().empty());
  EXPECT_FALSE(form->isVisible());
  QApplication::processEvents();
  EXPECT_TRUE(search()->hasFocus());
  EXPECT_EQ(heights.back(), 216);
  EXPECT_EQ(model.items().size(), 3U);
}

TEST_F(PanelViewTest, AnswersSurviveMovingBetweenFieldsAndZurueckGoesBack) {
  open(numberedEntries(2));
  showAndActivate();
  model.ask({"Name", "Ort"}, entry("brief", "Brief"));
  QApplication::processEvents();
  auto* form = child<QWidget>("questionForm");
  auto fields = form->findChildren<QLineEdit*>();
  QTest::keyClicks(fields[0], "Max");
  fields[1]->setFocus();
  // The answer comes first and the question second. It reports a change back to the view, which
  // must leave the field's text alone.
  model.setAnswer("Max", "Name");  // the same answer again must not disturb the field
  EXPECT_EQ(fields[0]->text(), "Max");
  QTest::mouseClick(form->findChild<QPushButton*>("backToList"), Qt::LeftButton);
  EXPECT_TRUE(model.questions().empty());
  EXPECT_FALSE(form->isVisible());
}

// Every text the widget tree and its accessibility show.
std::vector<QString> everyText(QWidget* root) {
  std::vector<QString> texts;
  // Searches the whole tree below the root, but not the root's own texts.
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    texts.push_back(widget->accessibleName());
    texts.push_back(widget->accessibleDescription());
    texts.push_back(widget->toolTip());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      texts.push_back(label->text());
    }
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      texts.push_back(field->text());
    }
  }
  auto* list = root->findChild<QListView*>("rows");
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    // Asks for each role number up to SelectedRole, so the row's texts for drawing, tooltip and
    // accessibility are covered alike. Data that has no text form becomes an empty string. A new
    // role numbered above SelectedRole would not be looked at here.
    for (int role = 0; role <= PanelRows::SelectedRole; ++role) {
      texts.push_back(index.data(role).toString());
    }
  }
  // Accessibility builds its own objects for the rows, so their texts are read separately from the
  // model's roles.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
  for (int child = 0; accessible != nullptr && child < accessible->childCount(); ++child) {
    texts.push_back(accessible->child(child)->text(QAccessible::Name));
    texts.push_back(accessible->child(child)->text(QAccessible::Description));
  }
  return texts;
}

TEST_F(PanelViewTest, MaskedAndKeychainValuesNeverShowAnywhere) {
  Snippet keychain = entry("pin", "PIN", "", false, SnippetStorage::keychain);
  keychain.value = "KEYCHAINSECRET";  // a copy with the secret put in
  // Covers both ways a value is masked: the sensitive flag on a file entry and the keychain
  // storage of the other.
  open({entry("iban", "IBAN", "DE89370400440532013000", true), keychain});
  showAndActivate();
  bool sawMask = false;
  for (const QString& text : everyText(view.get())) {
    // These digits come from the middle of the value; the mask •••• 3000 does not contain them, so
    // it does not trip the check.
    EXPECT_FALSE(text.contains("0532013")) << text.toStdString();
    EXPECT_FALSE(text.contains("KEYCHAINSECRET")) << text.toStdString();
    sawMask = sawMask || text.contains("•••• 3000");
  }
  // Without this the loop would also pass if the rows showed no value at all.
  EXPECT_TRUE(sawMask) << "the masked form is shown";
}

TEST_F(PanelViewTest, BadgesAndTheAssistantsStatusReadAsTheySay) {
  open({entry("iban", "IBAN"), entry("name", "Name"), entry("ort", "Ort")});
  showAndActivate();
  auto* status = child<QWidget>("tavoStatus");
  // Opening the session has already put the status to loading, before any suggestion arrives.
  EXPECT_EQ(status->accessibleName(), "Tavo denkt nach");
  EXPECT_EQ(status->toolTip(), "Tavo denkt nach …");

  // The score of 0.875 moves Name from the second row to the top and gives it the badge 88 %. The
  // row after it has no badge, and there the role returns an invalid value, not an empty text.
  model.applyTavo(TavoSuggestion{"name", {{"name", 0.875}, {"ort", 0.1}}, 0.9, 0.9}, session);
  EXPECT_EQ(status->toolTip(), "Sortiert mit Tavo");
  const QModelIndex top = list()->model()->index(0, 0);
  EXPECT_EQ(top.data().toString(), "Name");
  EXPECT_EQ(top.data(PanelRows::BadgeRole).toString(), "Tavo 88 %");
  EXPECT_EQ(top.data(Qt::AccessibleTextRole).toString(), "Name");
  EXPECT_EQ(top.data(Qt::AccessibleDescriptionRole).toString(),
            "Wert, Vorschlag von Tavo, 88 Prozent, Einfügen mit Strg+1");
  EXPECT_FALSE(list()->model()->index(1, 0).data(PanelRows::BadgeRole).isValid());

  model.applyTavo(TavoError::timeout(), session);
  // The same call takes an error in place of a suggestion; the accessible name then introduces the
  // message with words.
  EXPECT_EQ(status->accessibleName().toStdString(),
            "Tavo nicht verfügbar: " + TavoError::timeout().userMessage());
  model.close();
  EXPECT_FALSE(status->isVisible()) << "idle shows nothing";
}

// Counts the events of one type that reach a widget.
class EventCounter final : public QObject {
 public:
  // The filter sees events on their way to the watched object, and returning false below passes
  // them on unchanged.
  EventCounter(QObject& watched, QEvent::Type type) : type_(type) {
    watched.installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    count += event->type() == type_ ? 1 : 0;
    return false;
  }

 private:
  QEvent::Type type_;
};

TEST_F(PanelViewTest, TheAssistantsStatusChangesWithoutANewLayoutOfThePicker) {
  open({entry("iban", "IBAN"), entry("name", "Name")});
  showAndActivate();
  const QRect field = search()->geometry();
  // Qt posts a LayoutRequest to a widget whose layout has become invalid. The counter is installed
  // after the window has settled, so requests from showing it are not included.
  EventCounter layouts(*view, QEvent::LayoutRequest);
  // The two changes bring different symbols and texts, and neither may alter the space the status
  // takes up.
  model.skipTavo(TavoSkipReason::noAPIKey);
  QApplication::processEvents();
  model.applyTavo(TavoError::timeout(), session);
  QApplication::processEvents();
  // A second round catches events that were posted while the first one was being handled.
  QApplication::processEvents();
  EXPECT_EQ(layouts.count, 0);
  EXPECT_EQ(search()->geometry(), field);
  // The status has to be on screen for the result to mean anything; a hidden one would cause no
  // layout either.
  EXPECT_TRUE(child<QWidget>("tavoStatus")->isVisible());
}

}  // namespace
}  // namespace textorra::app
