// The picker over gnome-text-editor (GTK 4), which gives no box for its caret: it opens by
// the text view, within the editor's window, never in the middle of the screen.
#include <QStringList>
#include <optional>
#include <string>

#include <X11/keysym.h>

#include "tests/e2e/positions/OfficeApp.h"
#include "tests/e2e/positions/PositionsRoad.h"

namespace textorra::e2e {
namespace {

constexpr int kEditorStartMs = 30000;

class TextEditorPositions : public PositionsRoad {};

TEST_F(TextEditorPositions, ThePickerOpensByTheTextView) {
  startProgram();
  DesktopApp editor("gnome-text-editor", {"--standalone", "--ignore-session"});
  ASSERT_TRUE(editor.started());
  std::optional<std::string> title;
  ASSERT_TRUE(within(kEditorStartMs, [&] {
    title = probe.focusedWindowTitle();
    return title && title->find("Text Editor") != std::string::npos;
  })) << "gnome-text-editor did not take the keyboard";
  const auto window = windowPosition(*title);
  ASSERT_TRUE(window);
  type("Sehr geehrte Damen und Herren,");
  press(XK_Return);
  ASSERT_TRUE(waitForFocusOnBus(editor.pid()));

  const auto picker = openPicker();

  ASSERT_TRUE(picker) << "the picker did not open";
  // At the text view's left edge, below the editor's header bar; the middle of the screen
  // (over the text) is where it went without any anchor.
  EXPECT_GE(picker->x(), window->x());
  EXPECT_LE(picker->x(), window->x() + 40);
  EXPECT_GE(picker->y(), window->y() + 40);
  ASSERT_TRUE(closePicker());
}

}  // namespace
}  // namespace textorra::e2e
