// The first start: the onboarding opens by itself, Return goes through its steps, its last
// step leads to the editor, and "Fertig" ends it for good.
#include <optional>

#include <X11/keysym.h>

#include "platform/system/linux/JsonDefaultsStore.h"
#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {
namespace {

using FirstStartRoad = WalkRoad;

TEST_F(FirstStartRoad, TheOnboardingGoesByReturnAndItsLastStepOpensTheEditor) {
  startProgram(/*firstStart=*/true);
  ASSERT_TRUE(waitForFocusedWindow("Willkommen bei Textorra"));
  ASSERT_TRUE(waitForText("Erlaube die Bedienungshilfen"));

  for (const char* heading : {"Vorschläge mit Tavo", "Browser-Zugriff", "Loslegen"}) {
    press(XK_Return);
    ASSERT_TRUE(waitForShown(std::string("the step \"") + heading + "\"", [&](const auto& e) {
      const bool last = std::string(heading) == "Loslegen";
      return findShown(e, heading) != nullptr && (findShown(e, "Fertig") != nullptr) == last;
    }));
  }

  ASSERT_TRUE(tabTo("Einträge bearbeiten …"));
  press(XK_space);
  ASSERT_TRUE(waitForFocusedWindow("Snippets bearbeiten"));
  EXPECT_TRUE(waitForText("Alle Einträge")) << "the editor shows the entries";

  // The window manager's close key; the onboarding waits behind the editor for "Fertig".
  chord({XK_Alt_L, XK_F4});
  ASSERT_TRUE(waitForFocusedWindow("Willkommen bei Textorra"));
  press(XK_Return);
  ASSERT_TRUE(waitForNoText("Loslegen")) << "\"Fertig\" closes the onboarding";

  const platform::JsonDefaultsStore settings(program.configFolder() / "defaults.json");
  EXPECT_EQ(settings.value("onboardingCompleted"), std::optional(DefaultsValue{true}))
      << "the next start leaves it closed";
}

}  // namespace
}  // namespace textorra::e2e
