/*
 * Drives the detail column of the snippet editor through its widgets and checks what reaches the
 * model, the store, the keyring and the snippet file. Edits go in by clicks and keys, or straight
 * through the model; settle() then lets the form catch up before its texts and visibility are
 * read. Saving waits for virtual time as well, so the save tests also advance the scheduler.
 * Widgets are found by object name and some buttons by their German text, so renaming either
 * breaks these tests without any change in behaviour.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "app/editor/DetailColumn.h"
#include "app/editor/PlaceholderHelp.h"
#include "app/editor/ValueFieldContent.h"
#include "app/shell/Contrast.h"
#include "tests/app/editor/EditorWindowFixture.h"

namespace textorra::testing {
namespace {

using app::editor::keywordsFromText;
using app::editor::PlaceholderHelp;

// The helpers look widgets up afresh on each call, so they stay valid when a selection change
// replaces what the column shows.
class DetailColumnTest : public EditorWindowTest {
 protected:
  // Settles before returning: the form follows the selection through the event loop, and a check
  // made right after setSelection() could still see the previous entry.
  void select(std::set<std::string> ids) {
    model->setSelection(std::move(ids));
    settle();
  }
  QString emptyTitle() const { return child<QLabel>("emptyStateTitle").text(); }
  // isVisibleTo() asks whether the widget would show if the window did, so the answer does not
  // depend on the window being on screen.
  bool formShown() const { return child<QLineEdit>("titleField").isVisibleTo(window.get()); }
  bool valueHidden() const { return child<QLabel>("maskedValue").isVisibleTo(window.get()); }
  // Reads whichever of the two widgets is showing. The other one may hold different text or none,
  // so a test about it has to read it directly.
  QString shownValue() const {
    return valueHidden() ? child<QLabel>("maskedValue").text()
                         : child<QPlainTextEdit>("valueField").toPlainText();
  }
  // Null if the click produced no help, so callers assert on the result before using it. The
  // window's widget tree owns the help.
  PlaceholderHelp* openHelp() {
    child<QToolButton>("placeholderButton").click();
    settle();
    return window->findChild<PlaceholderHelp*>();
  }
  // Matches the button's whole text and clicks the first hit. A missing token throws, which fails
  // the test with the token's name instead of letting it go on without a click.
  void clickToken(PlaceholderHelp& help, const QString& token) {
    for (QPushButton* button : help.findChildren<QPushButton*>()) {
      if (button->text() == token) {
        button->click();
        settle();
        return;
      }
    }
    throw std::runtime_error("no token " + token.toStdString());
  }
  // Gives an empty string when nothing has the focus or the focused widget has no name, so a
  // comparison then fails readably instead of dereferencing null.
  static std::string focused() {
    const QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName().toStdString() : std::string();
  }
  // Searches inside the banner only and finds hidden buttons too. That lets tests ask whether a
  // button is visible, and not merely whether it exists.
  QPushButton& bannerButton(const QString& text) const {
    for (QPushButton* button : child<QWidget>("saveBanner").findChildren<QPushButton*>()) {
      if (button->text() == text) {
        return *button;
      }
    }
    throw std::runtime_error("no banner button " + text.toStdString());
  }
};

TEST_F(DetailColumnTest, EmptyStateNamesHowManyAreSelected) {
  openWindow();
  EXPECT_FALSE(formShown());
  EXPECT_EQ(emptyTitle(), QStringLiteral("Kein Eintrag ausgewählt"));
  select({"iban", "notiz", "waise"});
  EXPECT_EQ(emptyTitle(), QStringLiteral("3 Einträge ausgewählt"));
  // An id that no entry has counts as nothing selected: the title is the one for an empty
  // selection, not one for a single entry.
  select({"gibt-es-nicht"});
  EXPECT_FALSE(formShown());
  EXPECT_EQ(emptyTitle(), QStringLiteral("Kein Eintrag ausgewählt"));
  select({"iban"});
  EXPECT_TRUE(formShown());
}

// Runs one table of edits through the same steps: snapshot, edit, check, one undo, compare. A new
// field of the form needs only a new row.
TEST_F(DetailColumnTest, EachFieldEditsThroughTheModelAndUndoesOnItsOwn) {
  openWindow();
  select({"iban"});
  struct Edit {
    const char* name;
    std::function<void()> edit;
    std::function<bool()> changed;
  };
  const Edit edits[] = {
      {"title", [&] { QTest::keyClicks(&child<QLineEdit>("titleField"), " neu"); },
       [&] { return entry("iban").title == "IBAN neu"; }},
      {"group",
       [&] {
         auto& group = child<QComboBox>("groupField");
         // A failed ASSERT leaves only this lambda, not the test. The loop then goes on, and the
         // unchanged group is reported by the row's own check.
         ASSERT_EQ(group.itemText(0), QStringLiteral("Ohne Gruppe"));
         ASSERT_EQ(group.itemText(1), QStringLiteral("Bankdaten"));
         // Setting the index from code does not emit activated(), which Qt keeps for a choice made
         // by the user, so the signal is sent by hand.
         group.setCurrentIndex(0);
         Q_EMIT group.activated(0);
       },
       [&] { return !entry("iban").group; }},
      {"value",
       [&] {
         auto& value = child<QPlainTextEdit>("valueField");
         // The cursor goes to the end first, so that " 56" follows "DE00 1234" instead of landing
         // in front of it.
         value.moveCursor(QTextCursor::End);
         value.insertPlainText(QStringLiteral(" 56"));
       },
       [&] { return entry("iban").value == "DE00 1234 56"; }},
      {"keywords",
       [&] {
         // Blanks around a keyword and the empty part between the two commas are dropped, while
         // order and the repeated "steuer" are kept: three keywords result.
         QTest::keyClicks(&child<QLineEdit>("keywordsField"), " steuer ,, Finanzamt , steuer");
       },
       [&] {
         return entry("iban").tags == std::vector<std::string>{"steuer", "Finanzamt", "steuer"};
       }},
      {"hint", [&] { child<QPlainTextEdit>("hintField").clear(); },
       [&] { return !entry("iban").hint; }},
  };
  for (const Edit& edit : edits) {
    // A copy of the whole entry, so the comparison after the undo also catches a change to a field
    // the edit was not about.
    const Snippet before = entry("iban");
    edit.edit();
    settle();
    EXPECT_TRUE(edit.changed()) << edit.name;
    // Undo is called once. If each key of " neu" were a step of its own, the title would now be
    // "IBAN ne" and the comparison below would fail.
    model->undo();
    settle();
    EXPECT_EQ(entry("iban"), before) << edit.name << ": one undo takes the whole edit back";
  }
  // After the undo the fields show the entry again.
  EXPECT_EQ(child<QLineEdit>("titleField").text(), QStringLiteral("IBAN"));
  EXPECT_EQ(child<QPlainTextEdit>("hintField").toPlainText(), QStringLiteral("Konto"));

  // A hint of two blanks is kept as typed; keywords of commas and blanks are none.
  child<QPlainTextEdit>("hintField").setPlainText(QStringLiteral("  "));
  // Only an emptied field removes the hint, as the last row of the table showed; blanks count as
  // text. No settle() comes between the edit and this check.
  EXPECT_EQ(entry("iban").hint, "  ");
  EXPECT_TRUE(keywordsFromText(" , ,, ").empty());
}

TEST_F(DetailColumnTest, AnEntryWithoutTitleTakesTheFocus) {
  openWindow();
  // A widget has the keyboard focus only in an active window. Without this wait the check for no
  // focus would pass for the wrong reason.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  select({"iban"});
  EXPECT_FALSE(child<QLineEdit>("titleField").hasFocus());
  model->addSnippet();
  settle();
  EXPECT_TRUE(child<QLineEdit>("titleField").hasFocus());
}

// Keys come faster than the event loop tells the form that the new entry's id followed its
// title: each of them still reaches the entry.
TEST_F(DetailColumnTest, ANewEntrysTitleTypedInOneBurstIsKeptWhole) {
  openWindow();
  model->addSnippet();
  settle();
  QTest::keyClicks(&child<QLineEdit>("titleField"), "Telefon");
  settle();
  // The id changes along with the title, so the entry is found through the selection and not
  // through an id noted before typing.
  ASSERT_EQ(model->selection().size(), 1U);
  EXPECT_EQ(entry(*model->selection().begin()).title, "Telefon");
  EXPECT_EQ(child<QLineEdit>("titleField").text(), QStringLiteral("Telefon"));
}

// By keyboard alone each protection is one Tab further than the one before, and Space
// chooses it like a click: nothing of it reaches another field or the next new entry.
TEST_F(DetailColumnTest, EachProtectionIsReachedByTabAndChosenBySpace) {
  openWindow();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // tabsFromValue counts the Tab presses from the value field to the button, so the three buttons
  // stand at 1, 2 and 3.
  struct Choice {
    ProtectionLevel level;
    const char* button;
    int tabsFromValue;
  };
  // Normal last: the entries before it were followed by a new one each.
  const Choice choices[] = {{ProtectionLevel::masked, "protection-masked", 2},
                            {ProtectionLevel::keychain, "protection-keychain", 3},
                            {ProtectionLevel::normal, "protection-normal", 1}};
  for (const Choice& choice : choices) {
    SCOPED_TRACE(choice.button);
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(focused(), "titleField");
    type("Konto");
    EXPECT_EQ(child<QLineEdit>("titleField").text(), QStringLiteral("Konto"));
    // Stops as soon as the value field is reached, whatever number of fields lies between, and
    // gives up after four presses so that a broken tab order cannot loop forever.
    for (int tab = 0; tab < 4 && focused() != "valueField"; ++tab) {
      press(Qt::Key_Tab);
    }
    ASSERT_EQ(focused(), "valueField");
    type("0221");
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "protection-normal") << "a new entry starts at Normal";
    // Starts at 1 because one Tab has already been pressed: the keychain button, at 3, needs two
    // more and Normal none.
    for (int tab = 1; tab < choice.tabsFromValue; ++tab) {
      press(Qt::Key_Tab);
    }
    EXPECT_EQ(focused(), choice.button);
    // For Normal this presses a button that is already chosen, which must leave it checked rather
    // than switch it off.
    press(Qt::Key_Space);

    ASSERT_EQ(model->selection().size(), 1U);
    const Snippet& chosen = entry(*model->selection().begin());
    EXPECT_EQ(chosen.title, "Konto");
    EXPECT_EQ(chosen.protection(), choice.level);
    EXPECT_TRUE(chosen.tags.empty());
    EXPECT_FALSE(chosen.hint);
    EXPECT_TRUE(child<QPushButton>(choice.button).isChecked());
    EXPECT_EQ(child<QLineEdit>("keywordsField").text().toStdString(), "");
    EXPECT_EQ(focused(), choice.button) << "the chosen button keeps the keyboard";
  }
}

// The chosen segment draws its focus ring inside its fill, 2 to 4.5 pixels from its edge:
// the text keeps clear of it on both sides.
TEST_F(DetailColumnTest, EachProtectionSegmentLeavesItsFocusRingRoomBesideTheText) {
  openWindow();
  press(Qt::Key_N, Qt::ControlModifier);
  settle();
  for (const char* name : {"protection-normal", "protection-masked", "protection-keychain"}) {
    const auto& segment = child<QPushButton>(name);
    const int text = segment.fontMetrics().horizontalAdvance(segment.text());
    // Half of the spare width is the room on each side. At 8 pixels, 3.5 remain between the ring's
    // inner edge and the text. The division rounds down, so 15 spare pixels give 7 and fail.
    EXPECT_GE((segment.width() - text) / 2, 8) << segment.text().toStdString();
  }
}

TEST_F(DetailColumnTest, ProtectedValuesShowMaskedUntilRevealedForThatEntryOnly) {
  setSecret("pin", "4711");
  openWindow();
  select({"notiz"});
  EXPECT_TRUE(valueHidden());
  // A masked value keeps its last four characters readable: "maskiert123" ends in "t123". A
  // keychain entry, checked next, names the place of its value instead.
  EXPECT_EQ(shownValue(), QStringLiteral("•••• t123"));
  select({"pin"});
  EXPECT_EQ(shownValue(), QStringLiteral("•••• im Schlüsselbund"));

  child<QPushButton>("revealButton").click();
  settle();
  EXPECT_EQ(shownValue(), QStringLiteral("4711")) << "the keychain value was loaded for it";
  // The hidden value field is still there for screen readers: it must not keep the secret.
  QPlainTextEdit& valueField = child<QPlainTextEdit>("valueField");
  QAccessibleInterface* accessibleValue = QAccessible::queryAccessibleInterface(&valueField);
  ASSERT_NE(accessibleValue, nullptr);
  // Asks the accessibility interface anew on each call, so every check sees what a screen reader
  // would get at that moment.
  const auto hiddenFieldText = [&] { return accessibleValue->text(QAccessible::Value); };
  // Shows that the secret does reach this interface while revealed; without that, the later checks
  // for an empty text would prove nothing.
  ASSERT_EQ(hiddenFieldText(), QStringLiteral("4711"));
  select({"notiz"});
  EXPECT_TRUE(valueHidden());
  EXPECT_EQ(hiddenFieldText(), QString());
  select({"pin"});
  EXPECT_TRUE(valueHidden()) << "the reveal ended when another entry was shown";
  EXPECT_EQ(hiddenFieldText(), QString());
  child<QPushButton>("revealButton").click();
  settle();
  EXPECT_EQ(shownValue(), QStringLiteral("4711"));
  // Selecting nothing takes the form away, which is a different path from switching directly
  // between two entries, and the reveal must end on both.
  select({});
  select({"pin"});
  EXPECT_TRUE(valueHidden()) << "a new form starts hidden";
  EXPECT_EQ(hiddenFieldText(), QString());

  // Masking a normal entry hides it at once and explains the level.
  select({"waise"});
  EXPECT_FALSE(valueHidden());
  // "waise" was readable a moment ago, so its text is already in the value field. Masking has to
  // clear it there as well as hide it.
  child<QPushButton>("protection-masked").click();
  settle();
  EXPECT_TRUE(entry("waise").sensitive);
  EXPECT_TRUE(valueHidden());
  EXPECT_EQ(hiddenFieldText(), QString());
  EXPECT_EQ(child<QLabel>("protectionExplanation").text(),
            QStringLiteral("Im Popup und hier nur als •••• mit den letzten Zeichen; "
                           "Zwischenablage-Manager speichern ihn nicht."));
}

TEST_F(DetailColumnTest, AKeychainThatCannotBeReadKeepsTheEntryThereAndSaysSo) {
  setSecret("pin", "4711");
  // Set before the entry is selected, so that the very first read of its secret fails.
  keyring.failReads = true;
  openWindow();
  select({"pin"});
  const auto& error = child<QLabel>("protectionError");
  EXPECT_TRUE(error.isVisibleTo(window.get())) << "said as soon as the read failed";
  EXPECT_FALSE(child<QPushButton>("revealButton").isEnabled());
  child<QPushButton>("protection-normal").click();
  settle();
  // Moving the entry to the file needs the value from the keyring. If the move went ahead without
  // it, the entry would lose its secret, so the storage stays as it was.
  EXPECT_EQ(entry("pin").storage, SnippetStorage::keychain);
  // The click was on Normal, but the buttons must show where the value really is, not what was
  // asked for.
  EXPECT_TRUE(child<QPushButton>("protection-keychain").isChecked());
  EXPECT_FALSE(child<QPushButton>("protection-normal").isChecked());
  EXPECT_TRUE(error.isVisibleTo(window.get()));
  EXPECT_TRUE(error.text().contains(QStringLiteral("Schlüsselbund")));
  EXPECT_EQ(secret("pin"), "4711");

  // Once the keyring answers, the move goes through and the message goes.
  keyring.failReads = false;
  // The same click as before now succeeds, without selecting the entry again first.
  child<QPushButton>("protection-normal").click();
  settle();
  EXPECT_EQ(entry("pin").storage, SnippetStorage::file);
  EXPECT_EQ(entry("pin").value, "4711");
  EXPECT_FALSE(error.isVisibleTo(window.get()));
}

TEST_F(DetailColumnTest, PlaceholdersAppendToTheValueAndRevealIt) {
  openWindow();
  select({"notiz"});
  ASSERT_TRUE(valueHidden());
  PlaceholderHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(help->isVisible());
  clickToken(*help, QStringLiteral("{{datum+14}}"));
  // The second click on the same token appends it again: the value grows by one token per click
  // and the text before it stays.
  clickToken(*help, QStringLiteral("{{datum+14}}"));
  EXPECT_EQ(entry("notiz").value, "maskiert123{{datum+14}}{{datum+14}}");
  EXPECT_FALSE(valueHidden());
  EXPECT_EQ(shownValue(), QStringLiteral("maskiert123{{datum+14}}{{datum+14}}"));
  EXPECT_TRUE(help->isVisible()) << "the help stays open for the next token";

  std::vector<std::string> tokens;
  for (const auto& item : app::editor::placeholderItems()) {
    tokens.push_back(item.token);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"{{datum}}", "{{datum+14}}", "{{datum:yyyy-MM-dd}}",
                                              "{{uhrzeit}}", "{{zwischenablage}}", "{{cursor}}",
                                              "{{frage:Rechnungsnummer}}", "{{snippet:iban}}"}));
}

// A token the keyboard reaches in the help shows it: focused, it looks different from
// unfocused by a ring of at least 3:1 against what was there.
TEST_F(DetailColumnTest, APlaceholderTokenReachedByTheKeyboardShowsIt) {
  openWindow();
  select({"notiz"});
  PlaceholderHelp* help = openHelp();
  ASSERT_NE(help, nullptr);
  // Two tokens are needed: the focus rests on the second while the first is drawn unfocused, so
  // both pictures are of the same button in the same window.
  const QList<QPushButton*> tokens = help->findChildren<QPushButton*>();
  ASSERT_GE(tokens.size(), 2);
  tokens[1]->setFocus(Qt::TabFocusReason);
  settle();
  const QImage unfocused = tokens[0]->grab().toImage();
  tokens[0]->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_TRUE(tokens[0]->hasFocus());
  const QImage focused = tokens[0]->grab().toImage();
  // Equal colours have a ratio of 1. If focus changed no pixel, the result would stay there and
  // miss the limit. One pixel with enough contrast is sufficient.
  double strongest = 1;
  for (int y = 0; y < focused.height(); ++y) {
    for (int x = 0; x < focused.width(); ++x) {
      strongest = std::max(
          strongest, app::contrast::ratio(unfocused.pixelColor(x, y), focused.pixelColor(x, y)));
    }
  }
  EXPECT_GE(strongest, app::contrast::kLargeTextAndBorders);
}

TEST_F(DetailColumnTest, IdRowCopiesTheReferenceAndWarningsShowUnderTheEntry) {
  openWindow();
  select({"iban"});
  EXPECT_EQ(child<QLabel>("idLabel").text(), QStringLiteral("iban"));
  child<QPushButton>("copyReference").click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("{{snippet:iban}}"));
  EXPECT_FALSE(child<QWidget>("entryIssues").isVisibleTo(window.get()));

  setValue("iban", "{{unbekannt}}");
  settle();
  const auto& issues = child<QWidget>("entryIssues");
  EXPECT_TRUE(issues.isVisibleTo(window.get()));
  QStringList texts;
  // Labels without text are left out, and the rest is compared as a whole list, so a second
  // warning would fail the test too.
  for (const QLabel* label : issues.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) {
      texts.append(label->text());
    }
  }
  EXPECT_EQ(texts, QStringList{QStringLiteral(
                       "Unbekannter Platzhalter {{unbekannt}} bleibt beim Einfügen stehen")});
}

TEST_F(DetailColumnTest, ARefusedSaveShowsInBannerStatusAndTitleUntilTheNextSaveWorks) {
  openWindow();
  const auto& banner = child<QWidget>("saveBanner");
  const auto& state = child<QLabel>("saveStateText");
  EXPECT_FALSE(banner.isVisibleTo(window.get()));
  EXPECT_EQ(state.text(), QStringLiteral("Gespeichert"));
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("Snippets bearbeiten – Alle Änderungen gespeichert"));

  // After settle() the change is still waiting to be saved. The file can therefore be replaced
  // underneath it before virtual time moves on.
  setValue("waise", "lokal");
  settle();
  EXPECT_EQ(state.text(), QStringLiteral("Wird gespeichert …"));
  // Another program writes the file, and the store has not read it yet: refused.
  writeFile(R"({"version": 2, "groups": [], "snippets": []})");
  // Moves past the delay of the save, which then meets a file the store does not know.
  scheduler.advance(0.6);
  settle();
  ASSERT_EQ(model->saveStatus().kind, EditorSaveStatus::Kind::failed);
  EXPECT_TRUE(banner.isVisibleTo(window.get()));
  EXPECT_EQ(state.text(), QStringLiteral("Nicht gespeichert – Hinweis oben im Eintrag"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Snippets bearbeiten – Nicht gespeichert"));
  EXPECT_EQ(child<QLabel>("saveProblemDetail").text().toStdString(), model->saveStatus().message);
  // The store has not loaded the foreign file, so there is no outside change to offer yet and the
  // reload button stays hidden.
  EXPECT_FALSE(bannerButton(QStringLiteral("Neu laden")).isVisibleTo(window.get()));

  bannerButton(QStringLiteral("Datei zeigen")).click();
  bannerButton(QStringLiteral("Datei öffnen")).click();
  EXPECT_EQ(files.revealed, std::vector<std::filesystem::path>{file});
  EXPECT_EQ(files.opened, std::vector<std::filesystem::path>{file});

  // The fix is the retry: with the file as it was, the next change saves again.
  writeFile(kEditorFile);
  // A value different from the refused one, so that there is a new change to start the next save.
  setValue("waise", "lokal 2");
  scheduler.advance(0.6);
  settle();
  EXPECT_FALSE(banner.isVisibleTo(window.get()));
  EXPECT_EQ(state.text(), QStringLiteral("Gespeichert"));
}

TEST_F(DetailColumnTest, AnOutsideChangeOffersReloadAndWarningsListTheirEntries) {
  openWindow();
  // Leaves an unsaved edit in the editor before the file changes outside, so the two versions
  // stand against each other when load() runs.
  setTitle("waise", "Lokal");
  writeFile(R"({"version": 2, "groups": [], "snippets": [
    {"id": "x", "title": "Von außen", "value": "1", "farbe": "rot"}]})");
  store->load();
  settle();
  ASSERT_TRUE(model->hasExternalChange());
  QPushButton& reload = bannerButton(QStringLiteral("Neu laden"));
  EXPECT_TRUE(reload.isVisibleTo(window.get())) << "the outside change wins over the warning";
  reload.click();
  settle();
  // Reloading takes the file's version whole: the edited "waise" is gone together with the other
  // old entries.
  EXPECT_EQ(ids(), std::vector<std::string>{"x"});
  EXPECT_FALSE(reload.isVisibleTo(window.get()));
  // With the reload offer gone, the banner has room for the warning. Entries are counted from 1,
  // so the only one is "Eintrag 1".
  const QString detail = child<QLabel>("saveProblemDetail").text();
  EXPECT_TRUE(detail.startsWith(QStringLiteral("Eintrag 1: "))) << detail.toStdString();
  EXPECT_TRUE(child<QLabel>("saveProblemDetail").textInteractionFlags() &
              Qt::TextSelectableByMouse);
}

// A value the field would take minutes to lay out shows its beginning, read-only, and is
// saved whole whatever else of the entry changes.
TEST_F(DetailColumnTest, AValueTooLongToEditShowsItsBeginningReadOnlyAndIsKeptWhole) {
  openWindow();
  std::string value;
  // Ends with the first length above the limit. A line has 28 bytes, so the value passes it by at
  // most that much.
  while (value.size() <= app::editor::kMostEditableValueBytes) {
    value += "Eine Zeile des langen Werts\n";
  }
  setValue("waise", value);
  select({"waise"});

  auto& field = child<QPlainTextEdit>("valueField");
  const QLabel& note = child<QLabel>("valueNote");
  EXPECT_TRUE(field.isReadOnly());
  const std::string shown = field.toPlainText().toStdString();
  // Must hold before the next line: it cuts off the three UTF-8 bytes of "…", and with a shorter
  // text the subtraction would wrap around.
  ASSERT_TRUE(shown.ends_with("…"));
  EXPECT_TRUE(value.starts_with(shown.substr(0, shown.size() - std::string("…").size())));
  // Counted in UTF-16 units, unlike the bytes of the limit above; "…" is one unit, hence the 1
  // added.
  EXPECT_LE(field.toPlainText().size(), app::editor::kShownBeginningLength + 1);
  EXPECT_TRUE(note.isVisibleTo(window.get()));
  EXPECT_TRUE(note.text().startsWith(QStringLiteral("Dieser Wert ist zu lang")))
      << note.text().toStdString();

  // Changes only the title. If the save took the value from the field, the shortened text with its
  // "…" would replace the long one.
  QTest::keyClicks(&child<QLineEdit>("titleField"), " neu");
  scheduler.advance(0.6);
  settle();
  EXPECT_EQ(entry("waise").value, value);
  EXPECT_NE(fileBytes().find("Waise neu"), std::string::npos);
  // Relies on "waise" being the last entry of the document.
  EXPECT_EQ(store->document().snippets.back().value, value) << "saved whole";

  // The same field serves the next entry, so the read-only state and the note must be taken back
  // for a value of normal length.
  select({"iban"});
  EXPECT_FALSE(field.isReadOnly());
  EXPECT_FALSE(note.isVisibleTo(window.get()));
  EXPECT_EQ(shownValue(), QStringLiteral("DE00 1234"));
}

}  // namespace
}  // namespace textorra::testing
