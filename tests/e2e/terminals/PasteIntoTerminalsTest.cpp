// Pasting into terminals through the inserter as the program takes it: the workspace that
// follows the window manager and tells the window's class, XTest strokes and the real
// clipboard. A VTE terminal gets the text with its own paste key, and the Return after it
// ends the line as typed; xterm, which has no key that pastes the clipboard, gets nothing
// at all, and the text stays on the clipboard with the notice.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "app/context/ContextReader.h"
#include "app/insert/Inserter.h"
#include "app/insert/PasteKey.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "tests/e2e/insert/UserClipboard.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/terminals/TerminalLine.h"

namespace textorra::app {
namespace {

using e2e::TerminalLine;
using platform::RunningApplication;
using ::testing::ElementsAre;

constexpr int kTimeoutMs = 15000;
const std::string kNotice = "Hinweis";
const std::string kText = "Grüße aus Köln – Nr. 4711";

class PasteIntoTerminals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keys) << "no X display with XTest: run under scripts/with-desktop";
    inserter = std::make_unique<Inserter>(ClipboardSwap(pasteboard), *keys, workspace, scheduler);
    inserter->setOnNotice([this](const std::string& notice) { notices.push_back(notice); });
  }

  // The terminal's application once a window of `windowClass` is the frontmost one.
  std::optional<RunningApplication> frontmostOfClass(const std::string& windowClass) {
    std::optional<RunningApplication> front;
    const bool found = QTest::qWaitFor(
        [&] {
          front = workspace.frontmostApplication();
          return front && workspace.windowClass(*front) == windowClass;
        },
        kTimeoutMs);
    return found ? front : std::nullopt;
  }

  std::unique_ptr<platform::XTestKeyStrokePoster> keys = platform::XTestKeyStrokePoster::open();
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  platform::ClipboardPasteboard pasteboard{*QGuiApplication::clipboard()};
  platform::QtScheduler scheduler;
  e2e::DesktopProbe probe;
  platform::AtspiAccessibility ax;
  SystemClock clock;
  ContextReader reader{ax, clock, ::getpid()};
  std::unique_ptr<Inserter> inserter;
  std::vector<std::string> notices;
};

TEST_F(PasteIntoTerminals, AVteTerminalGetsTheTextAndTheReturnAfterItEndsTheLine) {
  struct Case {
    const char* name;
    TerminalLine::Emulator emulator;
    std::string windowClass;
  };
  const std::vector<Case> cases = {
      {"xfce4-terminal", TerminalLine::Emulator::xfce4Terminal, "Xfce4-terminal"},
      // Its window belongs to the terminal server that its D-Bus name starts.
      {"gnome-terminal", TerminalLine::Emulator::gnomeTerminal, "Gnome-terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    TerminalLine terminal(c.emulator);
    ASSERT_TRUE(terminal.waitUntilReading(kTimeoutMs)) << "the terminal's shell never started";
    const auto target = frontmostOfClass(c.windowClass);
    ASSERT_TRUE(target) << "the terminal is not the frontmost application";
    // The focused element as the picker reads it: the terminal's screen, known by its role
    // alone when its window's class is not.
    std::optional<std::string> role;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const ContextReading reading = reader.read(target);
          role = reading.context ? reading.context->fieldRole : std::nullopt;
          return role == kTerminalRole;
        },
        kTimeoutMs))
        << "the focused element's role: " << role.value_or("(none)");
    EXPECT_EQ(pasteKeyFor(std::nullopt, role), PasteKey::terminal());
    const std::optional<PasteKey> pasteKey = pasteKeyFor(workspace.windowClass(*target), role);
    ASSERT_EQ(pasteKey, PasteKey::terminal());

    e2e::UserClipboard user;
    ASSERT_TRUE(user.copy(pasteboard));
    inserter->insert(kText, false, target, true, 0, kNotice, pasteKey);
    EXPECT_TRUE(user.isBack(pasteboard));
    EXPECT_TRUE(notices.empty());
    // Had Ctrl+V been typed, this Return would be taken literally (^M) and the line would
    // not end.
    probe.tapKey(XK_Return);
    const std::optional<std::string> line = terminal.waitForLine(kTimeoutMs);
    ASSERT_TRUE(line) << "the Return did not end the line";
    EXPECT_EQ(*line, kText) << "arrived: " << e2e::visible(*line);
    if (c.emulator == TerminalLine::Emulator::gnomeTerminal && target->processIdentifier > 0 &&
        target->processIdentifier != ::getpid()) {
      // The server the launcher started; the session's end would take it too.
      ::kill(target->processIdentifier, SIGTERM);
    }
  }
}

TEST_F(PasteIntoTerminals, XtermGetsNothingAndTheTextStaysOnTheClipboardWithTheNotice) {
  TerminalLine terminal(TerminalLine::Emulator::xterm);
  ASSERT_TRUE(terminal.waitUntilReading(kTimeoutMs)) << "xterm's shell never started";
  const auto target = frontmostOfClass("XTerm");
  ASSERT_TRUE(target) << "xterm is not the frontmost application";
  const std::optional<PasteKey> pasteKey =
      pasteKeyFor(workspace.windowClass(*target), std::nullopt);
  ASSERT_FALSE(pasteKey);

  e2e::UserClipboard user;
  ASSERT_TRUE(user.copy(pasteboard));
  inserter->insert(kText, false, target, true, 0, kNotice, pasteKey);
  EXPECT_THAT(notices, ElementsAre(kNotice));
  EXPECT_EQ(e2e::readClipboard("UTF8_STRING"), kText) << "left for the user to paste";
  // Whatever had been typed arrives ahead of this Return: a ^V would make it a ^M in the
  // line instead of ending it.
  probe.tapKey(XK_Return);
  const std::optional<std::string> line = terminal.waitForLine(kTimeoutMs);
  ASSERT_TRUE(line) << "the Return did not end the line";
  EXPECT_EQ(*line, "") << "arrived: " << e2e::visible(*line);
}

}  // namespace
}  // namespace textorra::app
