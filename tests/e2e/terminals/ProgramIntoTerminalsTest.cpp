// The picker over a terminal, by keyboard, through the program as the user starts it:
// xfce4-terminal gets the chosen entry with its own paste key and the Return after it
// ends the line; xterm gets nothing, the notice says why, and the entry stays on the
// clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <optional>
#include <string>

#include <X11/keysym.h>

#include "tests/e2e/terminals/TerminalLine.h"
#include "tests/e2e/walk/Walk.h"

namespace textorra::e2e {
namespace {

const std::string kUserText = "vom Nutzer kopiert";
const std::string kEntry = "Grüße aus Köln – Nr. 4711";

class ProgramIntoTerminals : public WalkRoad {
 protected:
  void SetUp() override {
    WalkRoad::SetUp();
    program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
      {"id": "gruss", "title": "Grussformel", "value": "Grüße aus Köln – Nr. 4711"}]})");
    startProgram();
    QGuiApplication::clipboard()->setText(QString::fromStdString(kUserText));
  }

  // Opens the picker over the terminal that has the keyboard and chooses the entry.
  void chooseTheEntryIn(const TerminalLine& terminal) {
    ASSERT_TRUE(terminal.waitUntilReading(kWaitMs)) << "the terminal's shell never started";
    ASSERT_TRUE(within(kWaitMs, [&] { return probe.focusedWindowTitle() == kTerminalTitle; }))
        << "the terminal did not take the keyboard";
    // The program asks the window manager which window is active, and on a busy desktop
    // the window manager says so a moment after the terminal took the keyboard; until then
    // the picker has no target and the entry stays on the clipboard.
    ASSERT_TRUE(within(kWaitMs, [&] { return probe.activeWindowTitle() == kTerminalTitle; }))
        << "the window manager did not make the terminal the active window";
    chord({XK_Control_L, XK_space});
    ASSERT_TRUE(waitForFocusedWindow("Textorra"));
    ASSERT_TRUE(waitForText("Grussformel"));
    press(XK_Return);
  }

  static std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }
};

TEST_F(ProgramIntoTerminals, Xfce4TerminalGetsTheEntryAndTheReturnAfterItEndsTheLine) {
  TerminalLine terminal(TerminalLine::Emulator::xfce4Terminal);
  chooseTheEntryIn(terminal);
  // The entry is on the clipboard until the paste is over; then the user's copy is back.
  ASSERT_TRUE(within(kWaitMs, [] { return clipboardText() == kEntry; }));
  ASSERT_TRUE(within(kWaitMs, [] { return clipboardText() == kUserText; }))
      << "the clipboard holds \"" << clipboardText() << "\"";
  press(XK_Return);
  const std::optional<std::string> line = terminal.waitForLine(kWaitMs);
  ASSERT_TRUE(line) << "the Return did not end the line: a ^V took it literally";
  EXPECT_EQ(*line, kEntry) << "arrived: " << visible(*line);
}

TEST_F(ProgramIntoTerminals, XtermGetsNothingAndTheEntryStaysOnTheClipboardWithTheNotice) {
  TerminalLine terminal(TerminalLine::Emulator::xterm);
  chooseTheEntryIn(terminal);
  // With the event loop running: the program asks this process, which holds the user's
  // copy, for the clipboard it saves, and a read of its windows would wait meanwhile.
  EXPECT_TRUE(within(kWaitMs, [] { return clipboardText() == kEntry; }));
  EXPECT_TRUE(
      waitForText("In der Zwischenablage – in dieses Terminal kann Textorra nicht einfügen"));
  ASSERT_TRUE(within(kWaitMs, [&] { return probe.focusedWindowTitle() == kTerminalTitle; }))
      << "xterm did not get the keyboard back";
  press(XK_Return);
  const std::optional<std::string> line = terminal.waitForLine(kWaitMs);
  ASSERT_TRUE(line) << "the Return did not end the line: a ^V took it literally";
  EXPECT_EQ(*line, "") << "arrived: " << visible(*line);
}

}  // namespace
}  // namespace textorra::e2e
