// The picker road with the real backends: Control-Space through XTest, the focused field
// of the GTK form read through AT-SPI, the picker next to it, Return, the paste and the
// user's clipboard given back; a keyring entry's value from the Secret Service.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/AppIdentity.h"
#include "app/controller/AppController.h"
#include "platform/network/QtTavoTransport.h"
#include "tests/e2e/controller/DesktopControllerBackends.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/support/Frontmost.h"
#include "tests/fixtures/gtk/FormFixture.h"
#include "tests/support/Fakes.h"
#include "tests/support/NamedChild.h"
#include "tests/support/TempFolder.h"

namespace textorra::app {
namespace {

// The picker's window, found as a user's tools would find it.
platform::KeyPanel& pickerWindow() {
  return textorra::testing::windowHolding<platform::KeyPanel>("pickerPanel");
}

namespace ModifierFlag = platform::ModifierFlag;
namespace VirtualKey = platform::VirtualKey;

constexpr int kTimeoutMs = 10000;
const std::string kUserText = "vom Nutzer kopiert";
const std::string kSecretIBAN = "DE89 3704 0044 0532 0130 00";

// The real clipboard; remembers whether each write asked to be concealed.
class RecordingPasteboard final : public PasteboardLike {
 public:
  // Keeps a reference and owns nothing, so the real pasteboard must outlive this wrapper.
  explicit RecordingPasteboard(PasteboardLike& real) : real_(real) {}
  std::int64_t changeCount() const override { return real_.changeCount(); }
  std::optional<std::int64_t> fetchCount() const override { return real_.fetchCount(); }
  std::vector<PasteboardItem> snapshot() override { return real_.snapshot(); }
  void restore(const std::vector<PasteboardItem>& items) override { real_.restore(items); }
  std::int64_t write(std::string_view text, bool concealed) override {
    // Noted before it is passed on. Writes are the one call recorded: a restore is forwarded
    // without a trace, so `writes` never holds what was given back through it.
    writes.push_back({std::string(text), concealed});
    return real_.write(text, concealed);
  }
  std::vector<std::pair<std::string, bool>> writes;

 private:
  PasteboardLike& real_;
};

// The storage also decides the boolean before it: true for a keychain entry, false for a file
// entry. A keychain entry is given an empty value here, because its text lies in the keyring.
Snippet entry(std::string id, std::string title, std::vector<std::string> tags, std::string value,
              SnippetStorage storage = SnippetStorage::file) {
  return Snippet(std::move(id), std::move(title), std::move(tags), std::nullopt, std::nullopt,
                 std::move(value), storage == SnippetStorage::keychain, storage);
}

// Both tests take the same road: openPickerIn, Return, a wait for the value in the field, then a
// wait for the user's clipboard. SetUp prepares all that the controller will find, namely the
// keyring value, the snippets file, the frontmost form and a known clipboard text, and builds the
// controller last.
class ControllerEndToEnd : public ::testing::Test, protected e2e::DesktopControllerBackends {
 protected:
  ControllerEndToEnd() : DesktopControllerBackends(1) {}

  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so a desktop that lacks something
    // is reported here with its reason and not as a timeout later.
    ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
    ASSERT_TRUE(hotkeys) << "the hotkey backend could not open the display";
    ASSERT_TRUE(keychain.save(snippetKeychainService(), "konto", kSecretIBAN).ok())
        << "the keyring took no value";
    // The context-ranked entries stand last, so their rows prove the ranking.
    std::ofstream(folder / "snippets.json") << SnippetDocument{
        {},
        {entry("gruss", "Grußformel", {"brief"}, "Mit freundlichen Grüßen"),
         entry("ort", "Ort", {"stadt"}, "Berlin"),
         entry("name", "Vollständiger Name", {"name"}, "Erika Mustermann"),
         entry("konto", "Konto-IBAN", {"iban", "bank"}, "",
               SnippetStorage::keychain)}}.encoded();
    form = std::make_unique<e2e::FormFixture>();
    ASSERT_TRUE(form->waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not take the keyboard";
    ASSERT_TRUE(e2e::becomesFrontmost(workspace, form->pid(), kTimeoutMs))
        << "the form is not the frontmost application";
    // Gives the clipboard a known text before any paste, so that waitForUsersClipboard can tell it
    // from a pasted value.
    QGuiApplication::clipboard()->setText(QString::fromStdString(kUserText));
    controller = std::make_unique<AppController>(
        controllerServices(folder.path(), *keys, pasteboard, transport));
    ASSERT_TRUE(controller->permissions().accessibilityGranted()) << "no accessibility bus";
  }

  void TearDown() override {
    // TearDown also runs when SetUp stopped early; resetting an empty pointer then does nothing.
    // The controller goes before the keyring value it may read, and the value is removed so that
    // it does not stay in the keyring after the test.
    controller.reset();
    keychain.remove(snippetKeychainService(), "konto");
  }

  // Presses the picker's shortcut in `field` and waits for the picker.
  void openPickerIn(const std::string& field) {
    form->focus(field);
    // The shortcut goes to whatever has the keyboard, so it must wait until the form itself
    // reports the focus in `field`; otherwise the picker could open for the field before.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto state = form->state();
          return state && state->focus == field;
        },
        kTimeoutMs));
    // Three waits follow, each stricter than the last: the panel is visible, Qt holds its window
    // active, and the X server has given it the focus. The last one counts for the tests' next
    // step, because a Return sent through XTest goes to the window with the X focus and might
    // otherwise land in the form.
    keys->post(VirtualKey::space, ModifierFlag::control);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller->panel() && controller->panel()->isVisible(); }, kTimeoutMs))
        << "the picker did not open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return pickerWindow().isActiveWindow(); }, kTimeoutMs))
        << "the picker did not take the keyboard";
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.hasFocus(pickerWindow().winId()); }, kTimeoutMs))
        << "the picker's window has no X focus";
  }

  // Polls with the event loop running: the picker and the clipboard live on it.
  bool waitForField(const std::string& field, const std::string& text) {
    return QTest::qWaitFor(
        [&] {
          const auto state = form->state();
          // A state that is not there yet, or one without this field, counts as "not yet" and is
          // polled again; it does not end the wait.
          if (!state) {
            return false;
          }
          const auto found = state->fields.find(field);
          return found != state->fields.end() && found->second == text;
        },
        kTimeoutMs);
  }

  bool waitForUsersClipboard() {
    return QTest::qWaitFor(
        [] { return QGuiApplication::clipboard()->text().toStdString() == kUserText; }, kTimeoutMs);
  }

  e2e::DesktopProbe probe;
  testing::TempFolder folder;
  RecordingPasteboard pasteboard{systemPasteboard};
  std::unique_ptr<e2e::FormFixture> form;
  platform::QtTavoTransport transport;
  // Declared last, so it would be destroyed before the pasteboard and the transport it was built
  // with even if TearDown did not reset it.
  std::unique_ptr<AppController> controller;
};

TEST_F(ControllerEndToEnd, TheShortcutOpensNextToTheFieldAndReturnPastesTheFirstEntry) {
  openPickerIn("Name");
  ASSERT_FALSE(controller->panelModel().items().empty());
  // "name" stands third in the file, so file order alone would have put "gruss" here.
  EXPECT_EQ(controller->panelModel().items().front().id(), "name");
  ASSERT_TRUE(controller->lastContext());
  EXPECT_EQ(controller->lastContext()->fieldLabel, "Name");

  // Next to the field: the field's own frame, read the same way, in screen pixels.
  const ContextReading field = reader.read(workspace.frontmostApplication());
  ASSERT_TRUE(field.lastAnchor);
  const Rect& anchor = *field.lastAnchor;
  const auto window = pickerWindow().winId();
  // Declared outside the poll so that the failure message can print the last position seen.
  QPoint at;
  // The window manager moves the window a moment after it is shown: below the field with
  // its left edge, or above it where the screen ends.
  const bool nextToField = QTest::qWaitFor(
      [&] {
        // Both gaps run between facing edges, and one of them must be from 0 to 20 pixels. A field
        // from y 300 to 330 and a picker at 338 give a gap of 8 below. A field from 700 to 730 and
        // a picker 400 high at 292 end at 692, a gap of 8 above. An overlap makes both negative
        // and fails. Sideways, the picker may start one pixel left of the field at most.
        at = probe.rootPosition(window).value_or(QPoint(-1, -1));
        const double height = pickerWindow().height();
        const double below = at.y() - anchor.maxY();
        const double above = anchor.minY() - (at.y() + height);
        return at.x() >= anchor.minX() - 1 && at.x() < anchor.maxX() &&
               ((below >= 0 && below <= 20) || (above >= 0 && above <= 20));
      },
      kTimeoutMs);
  EXPECT_TRUE(nextToField) << "panel at " << at.x() << "," << at.y() << ", field " << anchor.minX()
                           << "," << anchor.minY() << "–" << anchor.maxX() << "," << anchor.maxY();

  keys->post(VirtualKey::returnKey, 0);
  EXPECT_TRUE(waitForField("Name", "Erika Mustermann"))
      << "the field holds \"" << form->text("Name") << "\"";
  EXPECT_TRUE(waitForUsersClipboard()) << "the user's clipboard did not come back";
  EXPECT_FALSE(controller->panel()->isVisible());
  // at() throws for a missing key, so an entry without recorded use is read as 0 and fails as a
  // plain comparison. Exactly 1 also rules out that one Return was counted twice.
  EXPECT_EQ(controller->usage().entries().contains("name")
                ? controller->usage().entries().at("name").count
                : 0,
            1);
  // The text after << is evaluated on failure alone, when there is a first toast to show.
  EXPECT_TRUE(toasts.empty()) << toasts.front();
}

TEST_F(ControllerEndToEnd, AKeyringEntryIsPastedConcealed) {
  openPickerIn("IBAN");
  ASSERT_FALSE(controller->panelModel().items().empty());
  // Last of the four entries in the file, yet first in the picker when it is opened from the IBAN
  // field.
  EXPECT_EQ(controller->panelModel().items().front().id(), "konto");

  keys->post(VirtualKey::returnKey, 0);
  // The snippets file holds an empty value for this entry, so the text expected here can come from
  // nowhere but the keyring.
  EXPECT_TRUE(waitForField("IBAN", kSecretIBAN))
      << "the field holds \"" << form->text("IBAN") << "\"";
  ASSERT_FALSE(pasteboard.writes.empty());
  // Compares text and flag as one pair: the last write must be the secret itself and must have
  // asked to be concealed. A correct paste with the flag unset fails here although the field check
  // above passes.
  EXPECT_EQ(pasteboard.writes.back(), std::make_pair(kSecretIBAN, true));
  EXPECT_TRUE(waitForUsersClipboard()) << "the user's clipboard did not come back";
  EXPECT_TRUE(toasts.empty()) << toasts.front();
}

}  // namespace
}  // namespace textorra::app
