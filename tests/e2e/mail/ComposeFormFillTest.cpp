// Form filling in Thunderbird's compose window, through the real program: the header
// fields are the form, with their labels; the message body is not.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "tests/e2e/mail/ComposeWindow.h"
#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {
namespace {

constexpr int kStartMs = 60000;
constexpr const char* kRecipient = "buchhaltung@example.invalid";
// Has to stay equal to the value of the "betreff" snippet in the test, as the recipient has to
// match "empfaenger": the checks after filling look for these constants.
constexpr const char* kSubject = "Rechnung 2026-117";

// The labels of the header fields in the language Thunderbird shows.
struct HeaderLabels {
  std::string windowTitle;  // how the compose window's title starts
  std::string recipient;
  std::string subject;
};

const std::vector<HeaderLabels> kLanguages = {{"Verfassen: ", "An", "Betreff"},
                                              {"Write: ", "To", "Subject"}};

// The separator keeps a match from running across two attributes: a title ending in "buch" and a
// description starting with "haltung" do not count as "buchhaltung".
bool showsText(const std::vector<ShownElement>& elements, const std::string& part) {
  return std::any_of(elements.begin(), elements.end(), [&](const ShownElement& element) {
    return (element.title + "|" + element.description + "|" + element.value).find(part) !=
           std::string::npos;
  });
}

// A row of the form-fill panel: its tick box is named by the field.
bool showsRow(const std::vector<ShownElement>& elements, const std::string& field) {
  return std::any_of(elements.begin(), elements.end(), [&](const ShownElement& element) {
    return element.role == "AXCheckBox" && element.title == field;
  });
}

class ComposeFormFill : public WalkRoad {
 protected:
  // Waits until the compose window has the keyboard in its recipient field; the labels of
  // the language it shows.
  std::optional<HeaderLabels> composeReady(const ComposeWindow& compose) {
    // Stays empty until title and focus agree in one language, so a timeout returns none.
    std::optional<HeaderLabels> shownLanguage;
    within(kStartMs, [&] {
      const std::string title = probe.focusedWindowTitle().value_or("");
      for (const HeaderLabels& language : kLanguages) {
        // The title picks the language: "Write: " selects the labels "To" and "Subject". The
        // elements are read only after a prefix matches, which spares that work while the window
        // is still coming up.
        if (!title.starts_with(language.windowTitle)) {
          continue;
        }
        const std::vector<ShownElement> elements = shownElements(ax, compose.pid());
        const ShownElement* focused = focusedElement(elements);
        // The window title alone is not enough, since the keys that follow are meant for a window
        // whose recipient field already has the focus. Nothing focused counts as not ready, and
        // the next poll looks again.
        if (focused != nullptr && focused->title == language.recipient) {
          shownLanguage = language;
        }
      }
      return shownLanguage.has_value();
    });
    return shownLanguage;
  }
};

TEST_F(ComposeFormFill, RecipientAndSubjectAreListedWithTheirLabelsAndFilled) {
  // Titles and tags together carry both languages' labels: "an" and "to" for the recipient,
  // "Betreff" and "subject" for the subject.
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "empfaenger", "title": "Empfänger Buchhaltung", "tags": ["an", "to"],
     "value": "buchhaltung@example.invalid"},
    {"id": "betreff", "title": "Betreff Rechnung", "tags": ["subject"],
     "value": "Rechnung 2026-117"}]})");
  startProgram();
  ComposeWindow compose;
  const std::optional<HeaderLabels> labels = composeReady(compose);
  ASSERT_TRUE(labels) << "Thunderbird's compose window did not take the keyboard in its "
                         "recipient field; the focused window is \""
                      << probe.focusedWindowTitle().value_or("none") << "\"";

  chord({XK_Control_L, XK_Shift_L, XK_space});
  ASSERT_TRUE(waitForFocusedWindow("Formular füllen", 45000));
  // Both rows must be there before the panel is read once below; on a panel still empty, the check
  // that no unlabelled field is listed would pass without proving anything.
  ASSERT_TRUE(waitForShown("the rows of the recipient and the subject", [&](const auto& elements) {
    return showsRow(elements, labels->recipient) && showsRow(elements, labels->subject);
  }));
  const std::vector<ShownElement> panel = shown();
  EXPECT_EQ(findShown(panel, "Feld ohne Beschriftung"), nullptr)
      << "the message body is read as a form:\n"
      << describe(panel);
  EXPECT_NE(findShown(panel, "2 Felder in Thunderbird"), nullptr) << describe(panel);

  // Each row is reached by its label, not by a number of tab stops, so the keys do not depend on
  // the order of the rows. Both boxes are handled before Return, which fills everything in one go.
  ASSERT_TRUE(tabTo(labels->recipient));
  press(XK_space);
  ASSERT_TRUE(tabTo(labels->subject));
  press(XK_space);
  press(XK_Return);

  EXPECT_TRUE(waitForText("2 Felder ausgefüllt"));
  // The compose window repeats its subject in its title, so a filled subject shows there, for
  // instance as "Write: Rechnung 2026-117".
  EXPECT_TRUE(within(kWaitMs,
                     [&] {
                       return probe.focusedWindowTitle().value_or("").starts_with(
                           labels->windowTitle + kSubject);
                     }))
      << "the subject was not filled; the compose window is \""
      << probe.focusedWindowTitle().value_or("none") << "\"";
  // Looks through the whole window instead of one field's value, so it does not matter which
  // element shows the address once it is entered.
  EXPECT_TRUE(within(kWaitMs, [&] {
    return showsText(shownElements(ax, compose.pid()), kRecipient);
  })) << "the recipient was not filled";
}

}  // namespace
}  // namespace textorra::e2e
