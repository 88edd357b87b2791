// Every window of the program carries the brand mark as its icon (_NET_WM_ICON), which
// taskbars and window switchers show: the onboarding window, the editor and the settings,
// each read from the X server as the desktop reads it.

#include <QImage>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "app/shell/Brand.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/support/ProgramUnderTest.h"

namespace textorra::app {
namespace {

constexpr int kTimeoutMs = 15000;

class WindowIconEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    program.writeSnippets(R"({"version": 2, "groups": [], "snippets": [
      {"id": "iban", "title": "IBAN", "value": "DE89 3704"}]})");
  }

  void TearDown() override {
    if (program.isRunning()) {
      program.terminate(kTimeoutMs);
    }
  }

  // The window that has the keyboard once it opens, found by the start of its title (the
  // editor adds its save state to its title).
  std::optional<unsigned long> waitForWindow(const std::string& titleStart) {
    std::optional<std::string> title;
    const bool found = QTest::qWaitFor(
        [&] {
          title = probe.focusedWindowTitle();
          return title && title->starts_with(titleStart);
        },
        kTimeoutMs);
    return found ? probe.windowTitled(*title) : std::nullopt;
  }

  // Pops the tray's menu up at the pointer with a later start (the session has no tray)
  // and picks an item by its place: the menu is not on the accessibility bus.
  ::testing::AssertionResult chooseFromTrayMenu(unsigned long keysym, int presses) {
    if (program.laterStart({}) != 0) {
      return ::testing::AssertionFailure() << "a later start without arguments failed";
    }
    if (!QTest::qWaitFor([&] { return probe.isPopUpShown("textorra"); }, kTimeoutMs) ||
        !QTest::qWaitFor([&] { return probe.isKeyboardGrabbed(); }, kTimeoutMs)) {
      return ::testing::AssertionFailure() << "the menu did not pop up";
    }
    for (int press = 0; press < presses; ++press) {
      probe.tapKey(keysym);
    }
    probe.tapKey(XK_Return);
    return ::testing::AssertionSuccess();
  }

  // Waits until the window carries an icon (it is set when the window maps), then checks
  // that each size the mark is made in is there and is the mark, pixel for pixel.
  void expectBrandIcon(unsigned long window) {
    std::vector<QImage> icons;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !(icons = probe.windowIcons(window)).empty(); }, kTimeoutMs))
        << "the window has no _NET_WM_ICON";
    for (const int size : brandMark::windowIconSizes) {
      SCOPED_TRACE(size);
      const auto icon = std::find_if(icons.begin(), icons.end(), [size](const QImage& image) {
        return image.size() == QSize(size, size);
      });
      ASSERT_NE(icon, icons.end()) << "no icon of this size";
      const QImage mark =
          brandMark::image(size, colors::brandLight).convertToFormat(QImage::Format_ARGB32);
      EXPECT_EQ(*icon, mark);
    }
  }

  e2e::DesktopProbe probe;
  e2e::ProgramUnderTest program{TEXTORRA_PROGRAM};
};

TEST_F(WindowIconEndToEnd, TheOnboardingTheEditorAndTheSettingsShowTheMark) {
  ASSERT_TRUE(program.start());

  const auto onboarding = waitForWindow("Willkommen bei Textorra");
  ASSERT_TRUE(onboarding) << "the onboarding window did not open at the first start";
  expectBrandIcon(*onboarding);

  // The third item from the top.
  ASSERT_TRUE(chooseFromTrayMenu(XK_Down, 3));
  const auto editor = waitForWindow("Snippets bearbeiten");
  ASSERT_TRUE(editor) << "the editor did not open";
  expectBrandIcon(*editor);

  // The second item from the bottom.
  ASSERT_TRUE(chooseFromTrayMenu(XK_Up, 2));
  const auto settings = waitForWindow("Einstellungen");
  ASSERT_TRUE(settings) << "the settings did not open";
  expectBrandIcon(*settings);
}

}  // namespace
}  // namespace textorra::app
