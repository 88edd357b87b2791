// The first shortcut on an X server no key was pressed on yet: the first synthetic key
// changes the keyboard map, which the program hears of while the shortcut's keys arrive.
// Run in a desktop session of its own (scripts/with-desktop); starts the program, puts the
// cursor into the GTK form and presses Strg+Leertaste once. Exits 0 when the picker took
// the keyboard, 1 when the press went elsewhere, 2 when the session could not be set up.
#include <QGuiApplication>
#include <QTest>
#include <iostream>
#include <string>

#include <X11/keysym.h>

#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/support/ProgramUnderTest.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace {

constexpr int kPickerWaitMs = 10000;

}  // namespace

int main(int argc, char** argv) {
  using namespace textorra::e2e;
  QGuiApplication application(argc, argv);
  ProgramUnderTest program{TEXTORRA_PROGRAM};
  program.completeOnboarding();
  program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
    {"id": "gruss", "title": "Grussformel", "value": "Mit freundlichen Gruessen"}]})");
  if (!program.start()) {
    std::cerr << "the program did not come up\n";
    return 2;
  }
  const FormFixture form;
  if (!form.waitFor([](const auto& state) { return state.active && state.focus == "Name"; })) {
    std::cerr << "the form did not take the keyboard\n";
    return 2;
  }
  const DesktopProbe probe;
  // One key after the other, each at the server before the next, as typed: Strg first.
  probe.keyDown(XK_Control_L);
  probe.keyDown(XK_space);
  probe.keyUp(XK_space);
  probe.keyUp(XK_Control_L);
  const bool reached = QTest::qWaitFor(
      [&] {
        const auto title = probe.focusedWindowTitle();
        return title && title->starts_with("Textorra");
      },
      kPickerWaitMs);
  std::cout << (reached ? "the picker opened\n" : "the shortcut did not reach the program\n");
  program.terminate(kPickerWaitMs);
  return reached ? 0 : 1;
}
