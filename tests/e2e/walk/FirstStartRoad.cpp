// The first start: the onboarding opens by itself, Return goes through its steps, its last
// step leads to the editor, and "Fertig" or Escape ends it for good; its try-it field takes
// what the picker inserts, and nothing reaches the window behind it.
#include <QProcess>
#include <memory>
#include <optional>
#include <string>

#include <X11/keysym.h>

#include "platform/system/linux/JsonDefaultsStore.h"
#include "tests/e2e/walk/Walk.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

class FirstStartRoad : public WalkRoad {
 protected:
  // The GTK form, whose "Name" field has the keyboard, and then the onboarding in front of
  // it with a button focused: our window in front, and no field of ours to insert into.
  std::unique_ptr<FormFixture> onboardingInFrontOfTheForm() {
    auto form = std::make_unique<FormFixture>();
    EXPECT_TRUE(form->waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not take the keyboard";
    startProgram(/*firstStart=*/true);
    EXPECT_TRUE(waitForFocusedWindow("Willkommen bei Textorra"));
    EXPECT_TRUE(waitForShown("a button with the keyboard", [](const auto& elements) {
      const ShownElement* focused = focusedElement(elements);
      return focused != nullptr && focused->role == "AXButton";
    }));
    return form;
  }
};

const std::string kUserText = "vom Nutzer kopiert";

// The user's clipboard is held by another program (xclip): this test's own event loop waits
// in its accessibility reads and could not always answer the program's read of the clipboard.
void copyElsewhere(const std::string& text) {
  QProcess xclip;
  // It stays behind as the owner: it must not hold this process's pipes.
  xclip.setStandardOutputFile(QProcess::nullDevice());
  xclip.setStandardErrorFile(QProcess::nullDevice());
  xclip.start("xclip", {"-selection", "clipboard", "-in"});
  xclip.write(text.data(), static_cast<qint64>(text.size()));
  xclip.closeWriteChannel();
  xclip.waitForFinished();
}

std::string clipboardText() {
  QProcess xclip;
  xclip.start("xclip", {"-selection", "clipboard", "-out"});
  xclip.waitForFinished();
  return xclip.readAllStandardOutput().toStdString();
}

// The frame of the program's focused element, or of the window holding it.
std::optional<platform::AXRect> focusedFrame(platform::Accessibility& ax, pid_t pid,
                                             bool ofItsWindow) {
  const auto focused = ax.copyAttribute(ax.application(pid), "AXFocusedUIElement");
  if (!focused.ok()) {
    return std::nullopt;
  }
  auto element = platform::valueAs<platform::AXElement>(*focused.value);
  if (element && ofItsWindow) {
    const auto window = ax.copyAttribute(*element, "AXWindow");
    element = window.ok() ? platform::valueAs<platform::AXElement>(*window.value) : std::nullopt;
  }
  if (!element) {
    return std::nullopt;
  }
  const auto frame = ax.copyAttribute(*element, "AXFrame");
  return frame.ok() ? platform::valueAs<platform::AXRect>(*frame.value) : std::nullopt;
}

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

// Escape closes it as it closes the other windows, and the next start leaves it closed.
TEST_F(FirstStartRoad, EscapeClosesTheOnboardingForGood) {
  startProgram(/*firstStart=*/true);
  ASSERT_TRUE(waitForFocusedWindow("Willkommen bei Textorra"));
  ASSERT_TRUE(waitForText("Erlaube die Bedienungshilfen"));
  press(XK_Escape);
  ASSERT_TRUE(waitForNoText("Erlaube die Bedienungshilfen"));

  const platform::JsonDefaultsStore settings(program.configFolder() / "defaults.json");
  EXPECT_EQ(settings.value("onboardingCompleted"), std::optional(DefaultsValue{true}));
}

// Our own window is the target here: the picker opens beside the field without covering it,
// the masked entry lands in the field, and the user's clipboard comes back.
TEST_F(FirstStartRoad, TheTryItFieldTakesTheChosenEntryAndTheClipboardComesBack) {
  startProgram(/*firstStart=*/true);
  ASSERT_TRUE(waitForFocusedWindow("Willkommen bei Textorra"));
  ASSERT_TRUE(waitForText("Erlaube die Bedienungshilfen"));
  for (const char* heading : {"Vorschläge mit Tavo", "Browser-Zugriff", "Loslegen"}) {
    press(XK_Return);
    ASSERT_TRUE(waitForText(heading));
  }
  ASSERT_TRUE(waitForText("Fertig"));
  ASSERT_TRUE(tabTo("Hier ausprobieren"));
  copyElsewhere(kUserText);
  const auto field = focusedFrame(ax, program.pid(), false);
  ASSERT_TRUE(field) << "the field's frame cannot be read";

  chord({XK_Control_L, XK_space});
  ASSERT_TRUE(waitForFocusedWindow("Textorra"));
  ASSERT_TRUE(waitForText("Snippet-Auswahl"));
  std::optional<platform::AXRect> picker;
  ASSERT_TRUE(within(kWaitMs, [&] {
    picker = focusedFrame(ax, program.pid(), true);
    return picker && picker->width > 0 && picker->height > 0;
  })) << "the picker's frame cannot be read";
  const bool below = picker->y >= field->y + field->height;
  const bool above = picker->y + picker->height <= field->y;
  EXPECT_TRUE(below || above) << "the picker at y " << picker->y << " (height " << picker->height
                              << ") covers the field at y " << field->y << " (height "
                              << field->height << ")";

  type("Steuernummer");
  press(XK_Return);
  EXPECT_TRUE(waitForShown("the value in the try-it field", [](const auto& elements) {
    const ShownElement* focused = focusedElement(elements);
    return focused != nullptr && focused->title == "Hier ausprobieren" &&
           focused->value == "12/345/67890";
  }));
  std::string clipboard;
  EXPECT_TRUE(within(kWaitMs,
                     [&] {
                       clipboard = clipboardText();
                       return clipboard == kUserText;
                     }))
      << "the clipboard holds \"" << clipboard << "\"";
}

// The form the user worked in before is not in front: the chosen entry waits on the
// clipboard, and the form neither takes it nor comes forward.
TEST_F(FirstStartRoad, WithTheOnboardingInFrontTheEntryStaysOnTheClipboardNotInTheFormBehind) {
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "name", "title": "Vollständiger Name", "value": "Erika Mustermann"}]})");
  const auto form = onboardingInFrontOfTheForm();
  ASSERT_FALSE(HasFailure());
  copyElsewhere(kUserText);

  chord({XK_Control_L, XK_space});
  ASSERT_TRUE(waitForText("Snippet-Auswahl"));
  ASSERT_TRUE(waitForText("Vollständiger Name"));
  press(XK_Return);

  EXPECT_TRUE(waitForText("In der Zwischenablage – mit Strg+V einfügen"));
  std::string clipboard;
  EXPECT_TRUE(within(kWaitMs,
                     [&] {
                       clipboard = clipboardText();
                       return clipboard == "Erika Mustermann";
                     }))
      << "the clipboard holds \"" << clipboard << "\"";
  const auto state = form->state();
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->active) << "the form came forward";
  EXPECT_EQ(form->text("Name"), "") << "the form behind took the entry";
}

// Form filling finds no form in our window, and does not read the one behind it.
TEST_F(FirstStartRoad, WithTheOnboardingInFrontFormFillingFindsNoForm) {
  const auto form = onboardingInFrontOfTheForm();
  ASSERT_FALSE(HasFailure());

  chord({XK_Control_L, XK_Shift_L, XK_space});
  EXPECT_TRUE(waitForText("Kein Fenster mit Formular gefunden"));
  EXPECT_TRUE(waitForFocusedWindow("Willkommen bei Textorra"))
      << "the form-fill panel or the form took the keyboard";
  const auto state = form->state();
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->active) << "the form came forward";
}

}  // namespace
}  // namespace textorra::e2e
