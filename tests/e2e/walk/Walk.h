#pragma once

// A road of the walk: the built textorra program started as a user starts it, driven by
// key presses alone (XTest), and checked by what a user sees: our windows as a screen
// reader reads them, the other applications' fields, the files on disk, the clipboard.

#include <QStringList>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/support/ProgramUnderTest.h"
#include "tests/e2e/support/ShownElements.h"

namespace textorra::e2e {

constexpr int kWaitMs = 15000;

class WalkRoad : public ::testing::Test {
 protected:
  void SetUp() override;

  // Starts the program; the onboarding stays closed unless `firstStart`.
  void startProgram(bool firstStart = false, const QStringList& arguments = {});

  // Polls our windows until `condition` holds for what they show.
  ::testing::AssertionResult waitForShown(
      const std::string& what,
      const std::function<bool(const std::vector<ShownElement>&)>& condition,
      int timeoutMs = kWaitMs);
  // Until an element's title or description contains `part`.
  ::testing::AssertionResult waitForText(const std::string& part, int timeoutMs = kWaitMs);
  // Until no element's title or description contains `part`.
  ::testing::AssertionResult waitForNoText(const std::string& part, int timeoutMs = kWaitMs);
  // Until a top-level window whose title starts with `title` has the keyboard.
  ::testing::AssertionResult waitForFocusedWindow(const std::string& title,
                                                  int timeoutMs = kWaitMs);
  // Presses Tab (or Shift-Tab) until the focused element's title is `title`.
  ::testing::AssertionResult tabTo(const std::string& title, bool backwards = false,
                                   int maximumPresses = 30);
  // Until the focused element is a text field, or its title is `title`.
  ::testing::AssertionResult waitForFocus(const std::string& title, int timeoutMs = kWaitMs);

  // The pop-up menu a later start without arguments shows where no tray is, holding the
  // keyboard.
  ::testing::AssertionResult popUpTrayMenu();
  // An item of that menu, chosen by the arrow keys.
  enum class TrayItem { editor, settings, quit };
  ::testing::AssertionResult chooseFromTrayMenu(TrayItem item);

  void press(unsigned long keysym) const { probe.tapKey(keysym); }
  void chord(std::initializer_list<unsigned long> keysyms) const { probe.chord(keysyms); }
  void type(std::string_view text) const { probe.typeText(text); }

  std::string snippetFileText() const;
  std::vector<ShownElement> shown();

  DesktopProbe probe;
  ProgramUnderTest program{TEXTORRA_PROGRAM};
  platform::AtspiAccessibility ax;
};

// Polls `condition` with the event loop running, for at most `timeoutMs`.
bool within(int timeoutMs, const std::function<bool()>& condition);

}  // namespace textorra::e2e
