#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::platform {
namespace {

constexpr int kTimeoutMs = 10000;

// Pastes into the GTK form the way the inserter does: the text goes on the clipboard, which
// this process then owns and serves from its event loop while the form asks for it, and a
// synthetic Command-V types Ctrl+V. Waits run the event loop, never block it.
class PasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
    form = std::make_unique<e2e::FormFixture>();
    ASSERT_TRUE(waitForForm([](const e2e::FormFixture::State& state) {
      return state.active && state.focus == "Name";
    })) << "the form did not take the keyboard";
  }

  bool waitForForm(const std::function<bool(const e2e::FormFixture::State&)>& condition) {
    return QTest::qWaitFor(
        [&] {
          const auto state = form->state();
          return state && condition(*state);
        },
        kTimeoutMs);
  }

  bool waitForText(const std::string& field, const std::string& text) {
    return waitForForm([&](const e2e::FormFixture::State& state) {
      const auto found = state.fields.find(field);
      return found != state.fields.end() && found->second == text;
    });
  }

  void copy(const std::string& text, bool concealed = false) { pasteboard.write(text, concealed); }

  void paste() { keys->post(VirtualKey::v, ModifierFlag::command); }

  std::unique_ptr<XTestKeyStrokePoster> keys = XTestKeyStrokePoster::open();
  ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  std::unique_ptr<e2e::FormFixture> form;
};

TEST_F(PasteTest, CommandVPastesTheClipboardIntoTheFocusedField) {
  copy("Hauptstraße 5");
  paste();
  EXPECT_TRUE(waitForText("Name", "Hauptstraße 5"))
      << "the field holds \"" << form->text("Name") << "\"";
}

TEST_F(PasteTest, LeftArrowsPlaceTheCaretForTheNextPasteAndUmlautsArriveIntact) {
  copy("Hauptstraße 5");
  paste();
  ASSERT_TRUE(waitForText("Name", "Hauptstraße 5"));

  // Three characters back from the end: between "ß" and "e 5".
  for (int stroke = 0; stroke < 3; ++stroke) {
    keys->post(VirtualKey::leftArrow, 0);
  }
  // Concealed, as a protected value is: the markers must not keep it from pasting.
  copy("ÄÖÜ äöü ẞß", true);
  paste();
  EXPECT_TRUE(waitForText("Name", "HauptstraßÄÖÜ äöü ẞße 5"))
      << "the field holds \"" << form->text("Name") << "\"";
}

TEST_F(PasteTest, StrokesWithoutFlagsCarryNoModifier) {
  form->set("PLZ", "12345");
  ASSERT_TRUE(waitForText("PLZ", "12345"));
  form->focus("PLZ");
  ASSERT_TRUE(waitForForm([](const auto& state) { return state.focus == "PLZ"; }));
  // Focusing selected the text; End leaves the caret behind "5". A held Control would make
  // the arrow a word jump and Ctrl+Backspace delete the whole word.
  constexpr VirtualKeyCode end = 119;
  keys->post(end, 0);
  keys->post(VirtualKey::deleteKey, 0);
  ASSERT_TRUE(waitForText("PLZ", "1234")) << "the field holds \"" << form->text("PLZ") << "\"";
  keys->post(VirtualKey::leftArrow, 0);
  keys->post(VirtualKey::deleteKey, 0);
  EXPECT_TRUE(waitForText("PLZ", "124")) << "the field holds \"" << form->text("PLZ") << "\"";
}

}  // namespace
}  // namespace textorra::platform
