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
  start({entry("a", "Text A", ProtectionLevel::masked)});
  ownFields.field = tryField();
  pasteboard.userCopies("vom Nutzer");
  controller->togglePanel();

  EXPECT_TRUE(context.reads.empty()) << "our own process was read";
  EXPECT_EQ(controller->lastContext(), tryField().context);
  EXPECT_EQ(controller->targetApp(), tryField().window);
  ASSERT_TRUE(controller->panel() && controller->panel()->isVisible());
  // Screen 1920 × 1080: the field's bottom is at 1080 − 630 = 450, the panel below it.
  const Rect frame = pickerWindow().frame();
  EXPECT_EQ(frame.x, 400);
  EXPECT_LE(frame.maxY(), 450 - 6) << "the picker covers the field";

  controller->choose(controller->panelModel().items().at(0).snippet());
  scheduler.advance(2);
  EXPECT_THAT(workspace.activations(), ElementsAre(tryField().window));
  EXPECT_THAT(keys.pastes, ElementsAre(Paste{"Text A", true}));
  EXPECT_EQ(pasteboard.items().at(0).at(kPlain), "vom Nutzer") << "the clipboard came back";
  EXPECT_TRUE(toasts.empty());
}

TEST_F(AppControllerOwnFieldTest, WithoutOurFieldInFrontTheFrontmostApplicationIsRead) {
  start({entry("a", "Text A")});
  controller->togglePanel();
  EXPECT_THAT(context.reads, ElementsAre(std::optional(kEditor)));
  EXPECT_EQ(controller->targetApp(), kEditor);
}

}  // namespace
}  // namespace textorra::app
