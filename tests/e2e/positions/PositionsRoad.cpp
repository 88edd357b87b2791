#include "tests/e2e/positions/PositionsRoad.h"

#include <QTest>

#include <X11/keysym.h>

namespace textorra::e2e {

namespace {

// The picker's window title.
const std::string kPicker = "Textorra";
// How far below a line the picker may start: the gap of 6 points and a line's slack.
constexpr int kMostBelow = 6 + 14;

}  // namespace

void PositionsRoad::SetUp() {
  WalkRoad::SetUp();
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
}

std::optional<QPoint> PositionsRoad::openPicker() {
  chord({XK_Control_L, XK_space});
  if (!waitForFocusedWindow(kPicker)) {
    return std::nullopt;
  }
  // The window manager moves the window a moment after it is shown: the place counts once
  // two reads a little apart agree.
  std::optional<QPoint> last;
  std::optional<QPoint> settled;
  // The picker has the keyboard: its window is the focused one (another window of ours may
  // carry the same title).
  const unsigned long picker = probe.focusedWindow();
  within(kWaitMs, [&] {
    const auto now = probe.rootPosition(picker);
    if (now && now == last) {
      settled = now;
      return true;
    }
    last = now;
    QTest::qWait(50);
    return false;
  });
  return settled;
}

::testing::AssertionResult PositionsRoad::closePicker() {
  press(XK_Escape);
  if (within(kWaitMs, [&] { return probe.focusedWindowTitle() != kPicker; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the picker did not close";
}

::testing::AssertionResult PositionsRoad::waitForFocusOnBus(pid_t pid) {
  if (within(kWaitMs,
             [&] { return ax.copyAttribute(ax.application(pid), "AXFocusedUIElement").ok(); })) {
    return ::testing::AssertionSuccess();
  }
  const auto window = ax.copyAttribute(ax.application(pid), "AXFocusedWindow");
  const auto focused = ax.copyAttribute(ax.application(pid), "AXFocusedUIElement");
  return ::testing::AssertionFailure()
         << "(" << static_cast<int>(window.error) << "," << static_cast<int>(focused.error)
         << ") process " << pid << " tells no focused element over accessibility";
}

std::optional<platform::AXPoint> PositionsRoad::focusedPositionOnBus(pid_t pid) {
  const auto focused = ax.copyAttribute(ax.application(pid), "AXFocusedUIElement");
  if (!focused.ok()) {
    return std::nullopt;
  }
  const auto element = platform::valueAs<platform::AXElement>(*focused.value);
  if (!element) {
    return std::nullopt;
  }
  const auto position = ax.copyAttribute(*element, "AXPosition");
  return position.ok() ? platform::valueAs<platform::AXPoint>(*position.value) : std::nullopt;
}

std::optional<QPoint> PositionsRoad::windowPosition(const std::string& title) const {
  const auto window = probe.windowTitled(title);
  return window ? probe.rootPosition(*window) : std::nullopt;
}

::testing::AssertionResult opensBelowLine(const std::optional<QPoint>& picker, int inLine,
                                          int lineHeight) {
  if (!picker) {
    return ::testing::AssertionFailure() << "the picker did not open";
  }
  if (picker->y() > inLine && picker->y() <= inLine + lineHeight + kMostBelow) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the picker opened at " << picker->x() << "," << picker->y() << ", the line holds y "
         << inLine << " and is at most " << lineHeight << " high";
}

}  // namespace textorra::e2e
