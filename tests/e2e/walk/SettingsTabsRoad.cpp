// The settings' tabs by keyboard alone: each tab comes up with Strg+Tab, and the assistant
// tab's privacy-policy link is reached by Tab and left by Shift-Tab like any other control.
#include <string>

#include <X11/keysym.h>

#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {
namespace {

using SettingsTabsRoad = WalkRoad;

TEST_F(SettingsTabsRoad, EveryTabIsReachedAndThePrivacyPolicyLinkTakesTheFocus) {
  startProgram();
  ASSERT_TRUE(chooseFromTrayMenu(TrayItem::settings));
  ASSERT_TRUE(waitForFocusedWindow("Einstellungen"));
  ASSERT_TRUE(waitForText("Bedienungshilfen")) << "the general tab first";

  chord({XK_Control_L, XK_Tab});
  ASSERT_TRUE(waitForText("Einwilligung")) << "the assistant's tab";
  EXPECT_TRUE(tabTo("Datenschutzerklärung lesen"));
  chord({XK_Shift_L, XK_Tab});
  EXPECT_TRUE(waitForShown("Shift-Tab leaving the link", [](const auto& elements) {
    const ShownElement* link = findShown(elements, "Datenschutzerklärung lesen");
    return link != nullptr && !link->focused;
  }));

  chord({XK_Control_L, XK_Tab});
  EXPECT_TRUE(waitForText("Apps ohne Tavo")) << "the privacy tab";
  chord({XK_Control_L, XK_Tab});
  EXPECT_TRUE(waitForText("Wann Tavo vorauswählt")) << "the advanced tab";
}

}  // namespace
}  // namespace textorra::e2e
