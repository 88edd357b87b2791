#pragma once

// Opening the built program's picker over another application and reading where its window
// ends up, as the X server has it.

#include <QPoint>
#include <optional>
#include <string>

#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {

class PositionsRoad : public WalkRoad {
 protected:
  void SetUp() override;

  // Presses Strg+Leertaste and waits until the picker has the keyboard; the top-left
  // corner of its window once the window manager has placed it, none when it did not open.
  std::optional<QPoint> openPicker();
  // Escape, and waits until the picker is gone.
  ::testing::AssertionResult closePicker();
  // Until the application `pid` tells its focused element over the accessibility bus (an
  // application joins the bus a moment after its window shows).
  ::testing::AssertionResult waitForFocusOnBus(pid_t pid);
  // The position of `pid`'s focused element, as accessibility tells it.
  std::optional<platform::AXPoint> focusedPositionOnBus(pid_t pid);
  // The top-left corner of the X window titled `title` without its decorations.
  std::optional<QPoint> windowPosition(const std::string& title) const;
};

// A line of a document at a known height: the picker's top lies below the line (whose box
// reaches at most `lineHeight` below `inLine`) and no further than the gap below it.
::testing::AssertionResult opensBelowLine(const std::optional<QPoint>& picker, int inLine,
                                          int lineHeight);

}  // namespace textorra::e2e
