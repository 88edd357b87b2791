// The picker over our own try-it field: the field is the target itself, described by our
// own window and never read over accessibility.
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/AppIdentity.h"
#include "tests/app/controller/ControllerFixture.h"
#include "tests/support/NamedChild.h"

namespace textorra::app {
namespace {

// The picker's window, found as a user's tools would find it.
platform::KeyPanel& pickerWindow() {
  return textorra::testing::windowHolding<platform::KeyPanel>("pickerPanel");
}

using ::testing::ElementsAre;
using testing::entry;
using testing::kEditor;
using testing::Paste;

const std::string kPlain(pasteboard::kPlainTextType);

// Builds an equal value on each call, so the tests can set it once and later compare against a
// fresh tryField() instead of keeping a copy. The anchor runs from y 600 to 630, numbers the frame
// check below depends on.
OwnField tryField() {
  OwnField field;
  field.window = {99, std::string(kApplicationID), "Textorra", 9901};
  field.context.appName = "Textorra";
  field.context.bundleID = std::string(kApplicationID);
  field.context.windowTitle = "Willkommen bei Textorra";
  field.context.fieldRole = "AXTextField";
  field.context.fieldLabel = "Hier ausprobieren";
  field.anchor = Rect{400, 600, 300, 30};
  return field;
}

using AppControllerOwnFieldTest = testing::ControllerFixture;

TEST_F(AppControllerOwnFieldTest, OurFocusedFieldIsTheTargetAndIsNotReadOverAccessibility) {
  // The masked entry is what makes the recorded paste carry true; an entry without protection is
  // recorded with false.
  start({entry("a", "Text A", ProtectionLevel::masked)});
  ownFields.field = tryField();
  pasteboard.userCopies("vom Nutzer");
  // No read is delivered after this, so the picker has to be open by the time the toggle returns.
  controller->togglePanel();

  EXPECT_TRUE(context.reads.empty()) << "our own process was read";
  EXPECT_EQ(controller->lastContext(), tryField().context);
  EXPECT_EQ(controller->targetApp(), tryField().window);
  ASSERT_TRUE(controller->panel() && controller->panel()->isVisible());
  // Screen 1920 × 1080: the field's bottom is at 1080 − 630 = 450, the panel below it.
  const Rect frame = pickerWindow().frame();
  EXPECT_EQ(frame.x, 400);
  // The anchor counts y downward and the frame counts it upward, so maxY is the picker's top edge.
  // At most 444 leaves a gap of 6 under the field.
  EXPECT_LE(frame.maxY(), 450 - 6) << "the picker covers the field";

  controller->choose(controller->panelModel().items().at(0).snippet());
  // Two seconds of test time let the activation, the paste and the return of the user's clipboard
  // all run before they are checked.
  scheduler.advance(2);
  EXPECT_THAT(workspace.activations(), ElementsAre(tryField().window));
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"Text A", true}));
  EXPECT_EQ(pasteboard.items().at(0).at(kPlain), "vom Nutzer") << "the clipboard came back";
  EXPECT_TRUE(toasts.empty());
}

// The workspace still names the editor the user came from, with a form in its window; our
// window in front has a button with the keyboard.
TEST_F(AppControllerOwnFieldTest, OurWindowInFrontWithoutAFieldGetsNothingOfTheAppBehind) {
  start({entry("a", "Text A")});
  // Two empty text fields in the focused window give a form scan something to find. Without them
  // canFillForm would be false for want of fields, and the check would prove nothing.
  const platform::AXElement root = accessibility.addApplication(kEditor.processIdentifier);
  const platform::AXElement window = accessibility.add(root, {{"AXRole", std::string("AXWindow")}});
  accessibility.set(root, "AXFocusedWindow", window);
  for (const std::string label : {"Name", "Ort"}) {
    accessibility.add(window, {{"AXRole", std::string("AXTextField")},
                               {"AXTitle", label},
                               {"AXNumberOfCharacters", 0.0}});
  }
  // Only the window is reported, no field in it: that alone has to rule out the editor as target.
  ownFields.windowShown = true;
  pasteboard.userCopies("vom Nutzer");
  controller->togglePanel();
  settle();

  EXPECT_TRUE(context.reads.empty()) << "the application behind was read";
  EXPECT_EQ(controller->lastContext(), std::nullopt);
  EXPECT_EQ(controller->targetApp(), std::nullopt);
  ASSERT_TRUE(controller->panel() && controller->panel()->isVisible());
  EXPECT_FALSE(controller->panelModel().canFillForm()) << "the form behind was offered";

  controller->choose(controller->panelModel().items().at(0).snippet());
  scheduler.advance(2);
  EXPECT_TRUE(workspace.activations().empty()) << "another window was brought forward";
  EXPECT_TRUE(keys.pastes.empty());
  // Without a target the chosen text replaces the user's copy and stays, because the user has to
  // paste it by hand.
  EXPECT_EQ(pasteboard.items().at(0).at(kPlain), "Text A");
  EXPECT_THAT(toasts, ElementsAre("In der Zwischenablage – mit Strg+V einfügen"));
}

TEST_F(AppControllerOwnFieldTest, WithoutOurFieldInFrontTheFrontmostApplicationIsRead) {
  start({entry("a", "Text A")});
  // The counterpart of the tests above: ownFields is left untouched, so the same toggle asks for
  // the editor. The target is already set although the read has not been delivered.
  controller->togglePanel();
  EXPECT_THAT(context.reads, ElementsAre(std::optional(kEditor)));
  EXPECT_EQ(controller->targetApp(), kEditor);
}

}  // namespace
}  // namespace textorra::app
