/*
 * Drives the running program with synthetic key presses and checks it by reading back what its
 * windows show. The waits share one polling helper that keeps this process's event loop running,
 * and they return assertion results, so the calling test decides whether a failure ends it. The
 * display connection is checked first; the program must be started before its windows are read or
 * its tray menu is opened.
 */
#include "tests/e2e/walk/Walk.h"

#include <QTest>
#include <algorithm>
#include <fstream>
#include <sstream>

#include <X11/keysym.h>

namespace textorra::e2e {

namespace {

// Null means that no element has the focus at the moment; it counts as a mismatch, so polling
// simply goes on.
bool titled(const ShownElement* element, const std::string& title) {
  return element != nullptr && element->title == title;
}

}  // namespace

bool within(int timeoutMs, const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, timeoutMs);
}

void WalkRoad::SetUp() {
  // A fatal failure in SetUp keeps GoogleTest from running the test body, so no key is sent
  // without a display.
  ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
  // A read of our own windows waits at most a second, not the bus's default of 25.
  ax.setMessagingTimeout(ax.systemWide(), 1);
}

void WalkRoad::startProgram(bool firstStart, const QStringList& arguments) {
  if (!firstStart) {
    program.completeOnboarding();
  }
  // ASSERT_TRUE returns from this helper only. The calling test goes on unless it checks for a
  // fatal failure itself.
  ASSERT_TRUE(program.start(arguments)) << "the program did not come up";
}

std::vector<ShownElement> WalkRoad::shown() {
  return shownElements(ax, program.pid());
}

::testing::AssertionResult WalkRoad::waitForShown(
    const std::string& what, const std::function<bool(const std::vector<ShownElement>&)>& condition,
    int timeoutMs) {
  // Kept outside the lambda so that a failure describes the very reading the condition last
  // rejected, not a newer one.
  std::vector<ShownElement> last;
  if (within(timeoutMs, [&] {
        last = shown();
        return condition(last);
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "never shown: " << what << "\nour windows show:\n"
                                       << describe(last);
}

::testing::AssertionResult WalkRoad::waitForText(const std::string& part, int timeoutMs) {
  return waitForShown(
      "\"" + part + "\"",
      [&](const auto& elements) { return findShown(elements, part) != nullptr; }, timeoutMs);
}

::testing::AssertionResult WalkRoad::waitForNoText(const std::string& part, int timeoutMs) {
  // A reading without elements satisfies this too, so wait for something that must be there as
  // well if that matters.
  return waitForShown(
      "no \"" + part + "\"",
      [&](const auto& elements) { return findShown(elements, part) == nullptr; }, timeoutMs);
}

::testing::AssertionResult WalkRoad::waitForFocusedWindow(const std::string& title, int timeoutMs) {
  std::optional<std::string> focused;
  if (within(timeoutMs, [&] {
        // Empty when no window title could be read; the check below then fails and polling
        // continues.
        focused = probe.focusedWindowTitle();
        return focused && focused->starts_with(title);
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "no window titled \"" + title + "…\" has the keyboard, but \""
         << focused.value_or("none") << "\"\nour windows show:\n"
         << describe(shown());
}

::testing::AssertionResult WalkRoad::waitForFocus(const std::string& title, int timeoutMs) {
  return waitForShown(
      "the focus on \"" + title + "\"",
      [&](const auto& elements) { return titled(focusedElement(elements), title); }, timeoutMs);
}

::testing::AssertionResult WalkRoad::tabTo(const std::string& title, bool backwards,
                                           int maximumPresses) {
  // The focus is checked before a key is pressed, so an element that already has it costs no
  // press. The wait after a press refreshes this list, and the next turn judges that same reading.
  std::vector<ShownElement> elements = shown();
  for (int presses = 0; presses <= maximumPresses; ++presses) {
    const ShownElement* focused = focusedElement(elements);
    if (titled(focused, title)) {
      return ::testing::AssertionSuccess();
    }
    // Copied as text because `focused` points into `elements`, which the wait below overwrites. No
    // focus becomes an empty line, so going from no focus to some element counts as a move.
    const std::string before = focused ? focused->line() : "";
    if (backwards) {
      chord({XK_Shift_L, XK_Tab});
    } else {
      press(XK_Tab);
    }
    // The bus reports the move a moment later; a focus that stays put ends the search.
    within(2000, [&] {
      elements = shown();
      const ShownElement* now = focusedElement(elements);
      return (now ? now->line() : "") != before;
    });
  }
  return ::testing::AssertionFailure()
         << "Tab never reached \"" << title << "\"\nour windows show:\n"
         << describe(elements);
}

::testing::AssertionResult WalkRoad::popUpTrayMenu() {
  if (program.laterStart({}) != 0) {
    return ::testing::AssertionFailure() << "a later start without arguments failed";
  }
  if (!within(kWaitMs, [&] { return probe.isPopUpShown("textorra"); })) {
    return ::testing::AssertionFailure() << "the menu did not pop up";
  }
  // Being visible is not enough: keys sent before the menu grabs the keyboard would go to
  // whichever window has the focus.
  if (!within(kWaitMs, [&] { return probe.isKeyboardGrabbed(); })) {
    return ::testing::AssertionFailure() << "the menu did not take the keyboard";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WalkRoad::chooseFromTrayMenu(TrayItem item) {
  if (auto shown = popUpTrayMenu(); !shown) {
    return shown;
  }
  // The menu is not on the accessibility bus: its items are chosen by their place, counted
  // from its first or last item.
  const bool fromTop = item == TrayItem::editor;
  // The first arrow press lands on the outermost item: three times Down is the third from the top,
  // twice Up the second from the bottom, once Up the last. Adding or moving menu items changes
  // these counts.
  const int presses = item == TrayItem::editor ? 3 : item == TrayItem::settings ? 2 : 1;
  for (int press = 0; press < presses; ++press) {
    probe.tapKey(fromTop ? XK_Down : XK_Up);
  }
  probe.tapKey(XK_Return);
  // Success means that the keys were sent; the caller still has to wait for what the item brings
  // about.
  return ::testing::AssertionSuccess();
}

std::string WalkRoad::snippetFileText() const {
  // A file that cannot be opened reads as an empty text, the same as an empty file.
  std::ifstream file(program.snippetFile());
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace textorra::e2e
