// The picker over the GTK form, by keyboard: the entry that fits the field's context comes
// first, a question and a date are filled in, a masked and a keyring entry are pasted, and
// the user's clipboard comes back each time.
#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <memory>
#include <string>

#include <X11/keysym.h>

#include "app/AppIdentity.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "tests/e2e/walk/Walk.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

// One walk pastes four entries into four fields of the same form, each round with the same
// helpers: focus the field, open the picker, check its first row, press Return, then poll the
// field and the clipboard. The rounds share one program, one form and one clipboard. Waiting for
// the user's text to return therefore also ends a round before the next one opens the picker.
const std::string kUserText = "vom Nutzer kopiert";
// SetUp hands it to the keyring only, so finding it in the form shows that it was fetched from
// there. The blanks are part of the expected text.
const std::string kSecretIBAN = "DE89 3704 0044 0532 0130 00";

class PickerRoad : public WalkRoad {
 protected:
  // The order matters: keyring item and snippets exist before the program starts, and the form
  // opens after it, so the form ends up with the keyboard.
  void SetUp() override {
    WalkRoad::SetUp();
    // The account name equals the id of the snippet stored as "keychain" below, which ties the two
    // together.
    ASSERT_TRUE(keychain.save(app::snippetKeychainService(), "konto", kSecretIBAN).ok())
        << "the keyring took no value";
    // The entry that fits the "Name" field stands last, so its place proves the ranking.
    program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
      {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"},
      {"id": "termin", "title": "Terminbestaetigung",
       "value": "Termin am {{datum}} fuer {{frage:Kunde}}"},
      {"id": "kunde", "title": "Kundennummer", "value": "KD-4711", "sensitive": true},
      {"id": "konto", "title": "Konto-IBAN", "tags": ["iban", "bank"], "value": "",
       "sensitive": true, "storage": "keychain"},
      {"id": "name", "title": "Vollständiger Name", "tags": ["name"],
       "value": "Erika Mustermann"}]})");
    startProgram();
    form = std::make_unique<FormFixture>();
    ASSERT_TRUE(form->waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not take the keyboard";
    // Set before the first paste, as the text each round must bring back.
    QGuiApplication::clipboard()->setText(QString::fromStdString(kUserText));
  }

  // GoogleTest runs this even after a failed ASSERT, so the item does not stay in the keyring.
  void TearDown() override { keychain.remove(app::snippetKeychainService(), "konto"); }

  // Puts the cursor into the form's field, presses Strg+Leertaste and waits for the picker.
  void openPickerIn(const std::string& field) {
    // The form is another program and takes the focus in its own time. Pressing the shortcut
    // before it reports the field could rank and paste for the previous one.
    form->focus(field);
    ASSERT_TRUE(within(kWaitMs, [&] {
      const auto state = form->state();
      return state && state->focus == field;
    }));
    chord({XK_Control_L, XK_space});
    // Keys typed before the picker has the focus would land in the form.
    ASSERT_TRUE(waitForFocusedWindow("Textorra"));
    ASSERT_TRUE(waitForText("Snippet-Auswahl"));
  }

  // The title of the picker's first row.
  ::testing::AssertionResult firstRowStartsWith(const std::string& title) {
    return waitForShown("\"" + title + "\" in the first row", [&](const auto& elements) {
      // The first row is the element right after the list. Stopping one short keeps i + 1 in
      // range, also when nothing is shown or the list comes last.
      for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
        if (elements[i].role == "AXList" && elements[i].title == "Einträge") {
          // Compares the beginning only, so further text in the row's title does not matter.
          return elements[i + 1].title.starts_with(title);
        }
      }
      return false;
    });
  }

  ::testing::AssertionResult fieldHolds(const std::string& field, const std::string& text) {
    if (within(kWaitMs, [&] { return form->text(field) == text; })) {
      return ::testing::AssertionSuccess();
    }
    // Reads the field anew, so the message may show a later text than the last one compared.
    return ::testing::AssertionFailure()
           << "the field \"" << field << "\" holds \"" << form->text(field) << "\"";
  }

  ::testing::AssertionResult usersClipboardIsBack() {
    // Polled because the clipboard is put back some time after the text arrives in the field.
    if (within(kWaitMs,
               [] { return QGuiApplication::clipboard()->text().toStdString() == kUserText; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the clipboard holds \"" << QGuiApplication::clipboard()->text().toStdString()
           << "\"";
  }

  platform::SecretServiceKeychain keychain;
  std::unique_ptr<FormFixture> form;
};

TEST_F(PickerRoad, RankedEntryQuestionAndDateMaskedAndKeyringEntriesArePasted) {
  openPickerIn("Name");
  EXPECT_TRUE(firstRowStartsWith("Vollständiger Name")) << "the field's context ranks it first";
  press(XK_Return);
  EXPECT_TRUE(fieldHolds("Name", "Erika Mustermann"));
  EXPECT_TRUE(usersClipboardIsBack());

  openPickerIn("Firma");
  type("Termin");
  ASSERT_TRUE(firstRowStartsWith("Terminbestaetigung"));
  press(XK_Return);
  // Without this wait "Meier" could still go into the search. "Kunde" is the label given after
  // "frage:" in the snippet's value.
  ASSERT_TRUE(waitForFocus("Kunde")) << "the question's field takes the keys";
  type("Meier");
  press(XK_Return);
  // Day and month have two digits and the year four, the form in which the snippet's date is
  // expected.
  const std::string today =
      QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toStdString();
  EXPECT_TRUE(fieldHolds("Firma", "Termin am " + today + " fuer Meier"));
  EXPECT_TRUE(usersClipboardIsBack());

  openPickerIn("Steuernummer");
  type("Kundennummer");
  ASSERT_TRUE(firstRowStartsWith("Kundennummer"));
  press(XK_Return);
  EXPECT_TRUE(fieldHolds("Steuernummer", "KD-4711"));
  EXPECT_TRUE(usersClipboardIsBack());

  openPickerIn("IBAN");
  // Nothing is typed here, so the entry, fourth in the file, can come first only through the
  // field's context.
  EXPECT_TRUE(firstRowStartsWith("Konto-IBAN")) << "the field's context ranks it first";
  press(XK_Return);
  EXPECT_TRUE(fieldHolds("IBAN", kSecretIBAN));
  EXPECT_TRUE(usersClipboardIsBack());
}

}  // namespace
}  // namespace textorra::e2e
