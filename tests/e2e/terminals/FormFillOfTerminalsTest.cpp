// Form filling over a terminal: the form reader finds no field in xfce4-terminal's window,
// so the form filler has nothing to press Ctrl+V into there, where it would insert the next
// key literally.
#include <gtest/gtest.h>

#include "tests/e2e/forms/FormDesk.h"
#include "tests/e2e/terminals/TerminalLine.h"

namespace textorra::app {
namespace {

using e2e::TerminalLine;

class FormFillOfTerminals : public FormDesk {};

TEST_F(FormFillOfTerminals, ATerminalWindowHasNoFieldToFill) {
  TerminalLine terminal(TerminalLine::Emulator::xfce4Terminal);
  ASSERT_TRUE(terminal.waitUntilReading(kFormTimeoutMs)) << "the terminal's shell never started";
  std::optional<platform::RunningApplication> target;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        target = workspace.frontmostApplication();
        return target && target->processIdentifier == terminal.pid();
      },
      kFormTimeoutMs))
      << "the terminal is not the frontmost application";
  const auto snapshot = await(reader.read(*target, false, {2.0, 2000}, {}));
  ASSERT_TRUE(snapshot && *snapshot) << "the terminal's window was not read";
  EXPECT_EQ((*snapshot)->form.windowTitle, e2e::kTerminalTitle);
  EXPECT_TRUE((*snapshot)->form.fields.empty()) << (*snapshot)->form.fields.size() << " fields";
}

}  // namespace
}  // namespace textorra::app
