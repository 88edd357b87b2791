// The picker over LibreOffice's main windows, whose positions over accessibility are off by
// the title bar: it opens below the line of Writer's body and of Calc's cell the user
// clicked into, also over repeated openings and after the program was started again.
#include <QTest>
#include <string>

#include <X11/keysym.h>

#include "tests/e2e/positions/OfficeApp.h"
#include "tests/e2e/positions/PositionsRoad.h"

namespace textorra::e2e {
namespace {

constexpr int kOfficeStartMs = 60000;
// Writer's default paragraph and Calc's default row, in pixels.
constexpr int kLineHeight = 19;

class OfficePositions : public PositionsRoad {
 protected:
  // Starts the module and waits until its document has the keyboard, over accessibility too.
  void startOffice(const std::string& module, const std::string& title) {
    office.emplace(module);
    ASSERT_TRUE(office->started()) << "LibreOffice did not start";
    ASSERT_TRUE(within(kOfficeStartMs,
                       [&] {
                         const auto focused = probe.focusedWindowTitle();
                         return focused && focused->find(title) != std::string::npos;
                       }))
        << title << " did not take the keyboard";
    probe.movePointer(kInBody);
    ASSERT_TRUE(within(kWaitMs, [&] { return probe.processUnderPointer().has_value(); }));
    officePid = static_cast<pid_t>(*probe.processUnderPointer());
    ASSERT_TRUE(waitForFocusOnBus(officePid));
  }

  void click(QPoint at) {
    probe.movePointer(at);
    probe.pressButton();
    probe.releaseButton();
  }

  // Until `pid`'s focused element stays where it is over two looks a moment apart: the
  // office works through typed keys a while after they were sent.
  ::testing::AssertionResult waitForSettledFocus() {
    std::optional<platform::AXPoint> last;
    if (within(kOfficeStartMs, [&] {
          const auto now = focusedPositionOnBus(officePid);
          const bool settled = now && now == last;
          last = now;
          if (!settled) {
            QTest::qWait(300);
          }
          return settled;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the office's focus did not settle";
  }

  // Writer's body with lines enough to reach below kInBody, the caret put there by a click.
  void writeLinesAndClickIntoThem() {
    for (int line = 1; line <= 25; ++line) {
      type("Zeile " + std::to_string(line));
      press(XK_Return);
    }
    ASSERT_TRUE(waitForSettledFocus());
    const auto before = focusedPositionOnBus(officePid);
    click(kInBody);
    // The caret's paragraph changes with the click.
    ASSERT_TRUE(within(kWaitMs, [&] { return focusedPositionOnBus(officePid) != before; }));
    ASSERT_TRUE(waitForSettledFocus());
  }

  // A point in Writer's body and in Calc's grid on the desktop's 1920 × 1080 screen.
  static constexpr QPoint kInBody{700, 400};

  std::optional<OfficeApp> office;
  pid_t officePid = -1;
};

TEST_F(OfficePositions, WritersPickerOpensBelowTheCaretsLineEachTime) {
  startProgram();
  startOffice("--writer", "LibreOffice Writer");
  writeLinesAndClickIntoThem();
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    EXPECT_TRUE(opensBelowLine(openPicker(), kInBody.y(), kLineHeight));
    ASSERT_TRUE(closePicker());
  }
}

TEST_F(OfficePositions, WritersPickerOpensBelowTheCaretsLineAfterTheProgramStartedAgain) {
  startOffice("--writer", "LibreOffice Writer");
  writeLinesAndClickIntoThem();
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    startProgram();
    for (int opening = 1; opening <= 2; ++opening) {
      SCOPED_TRACE("opening " + std::to_string(opening));
      EXPECT_TRUE(opensBelowLine(openPicker(), kInBody.y(), kLineHeight));
      ASSERT_TRUE(closePicker());
    }
    ASSERT_TRUE(program.terminate(kWaitMs));
  }
}

TEST_F(OfficePositions, CalcsPickerOpensBelowTheCell) {
  startProgram();
  startOffice("--calc", "LibreOffice Calc");
  click(kInBody);
  EXPECT_TRUE(opensBelowLine(openPicker(), kInBody.y(), kLineHeight));
  ASSERT_TRUE(closePicker());
}

}  // namespace
}  // namespace textorra::e2e
