// Our windows as a screen reader meets them: each top-level window of the running program,
// read from this second process over AT-SPI, is a frame, a dialog or a notification with
// its title, never an anonymous filler.
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include "platform/glib/GLibPtr.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/support/ProgramUnderTest.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

namespace glib = platform::glib;

constexpr int kWaitMs = 15000;

struct ShownWindow {
  std::string role;  // AT-SPI's role name: "frame", "dialog", "filler", …
  std::string name;
};

// The shown top-level windows of `pid`, read straight from libatspi: the program's own
// accessibility reader turns roles into other names, and this test is about the raw ones.
// Only this thread calls libatspi in this process.
std::vector<ShownWindow> shownWindows(pid_t pid) {
  std::vector<ShownWindow> windows;
  const glib::ObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (desktop == nullptr) {
    return windows;
  }
  const gint applications = atspi_accessible_get_child_count(desktop.get(), nullptr);
  for (gint a = 0; a < applications; ++a) {
    const glib::ObjectPtr<AtspiAccessible> application(
        atspi_accessible_get_child_at_index(desktop.get(), a, nullptr));
    if (application == nullptr ||
        static_cast<pid_t>(atspi_accessible_get_process_id(application.get(), nullptr)) != pid) {
      continue;
    }
    // Windows come and go between reads: nothing of the program may come from the cache.
    atspi_accessible_clear_cache(application.get());
    const gint count = atspi_accessible_get_child_count(application.get(), nullptr);
    for (gint w = 0; w < count; ++w) {
      const glib::ObjectPtr<AtspiAccessible> window(
          atspi_accessible_get_child_at_index(application.get(), w, nullptr));
      if (window == nullptr) {
        continue;
      }
      const glib::ObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(window.get()));
      if (states == nullptr || !atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING)) {
        continue;
      }
      windows.push_back({glib::takeString(atspi_accessible_get_role_name(window.get(), nullptr)),
                         glib::takeString(atspi_accessible_get_name(window.get(), nullptr))});
    }
  }
  return windows;
}

std::string describe(const std::vector<ShownWindow>& windows) {
  std::ostringstream text;
  for (const auto& window : windows) {
    text << window.role << " \"" << window.name << "\"\n";
  }
  return text.str();
}

class WindowRoles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    const int started = atspi_init();
    ASSERT_TRUE(started == 0 || started == 1) << "the accessibility bus does not answer";
    atspi_set_timeout(2000, 2000);
  }

  // Until a shown window whose name starts with `name` has the role `role`.
  ::testing::AssertionResult showsWindow(const std::string& name, const std::string& role) {
    std::vector<ShownWindow> last;
    const bool found = QTest::qWaitFor(
        [&] {
          last = shownWindows(program.pid());
          return std::any_of(last.begin(), last.end(), [&](const ShownWindow& window) {
            return window.name.starts_with(name) && window.role == role;
          });
        },
        kWaitMs);
    if (found) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no " << role << " \"" << name << "…\"; shown:\n"
                                         << describe(last);
  }

  // An item of the pop-up menu a later start without arguments shows where no tray is,
  // reached by pressing `key` `presses` times.
  void chooseFromMenu(unsigned long key, int presses) {
    ASSERT_EQ(program.laterStart({}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.isPopUpShown("textorra"); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.isKeyboardGrabbed(); }, kWaitMs));
    for (int press = 0; press < presses; ++press) {
      probe.tapKey(key);
    }
    probe.tapKey(XK_Return);
  }

  DesktopProbe probe;
  ProgramUnderTest program{TEXTORRA_PROGRAM};
};

TEST_F(WindowRoles, EveryWindowIsAFrameADialogOrANotification) {
  ASSERT_TRUE(program.start()) << "the program did not come up";
  EXPECT_TRUE(showsWindow("Willkommen bei Textorra", "frame")) << "the onboarding";

  // No other application's window is in front: the form filling has nothing to read and
  // says so in a toast.
  ASSERT_EQ(program.laterStart({"textorra://fill"}), 0);
  EXPECT_TRUE(showsWindow("Kein Fenster mit Formular gefunden", "notification")) << "a toast";

  // The settings' item is the second from the bottom, the editor's the third from the top.
  chooseFromMenu(XK_Up, 2);
  EXPECT_TRUE(showsWindow("Einstellungen", "frame")) << "the settings";
  chooseFromMenu(XK_Down, 3);
  EXPECT_TRUE(showsWindow("Snippets bearbeiten", "frame")) << "the editor";

  FormFixture form;
  ASSERT_TRUE(form.waitFor([](const auto& s) { return s.active; }))
      << "the form did not come to the front";
  ASSERT_EQ(program.laterStart({"textorra://open"}), 0);
  EXPECT_TRUE(showsWindow("Textorra", "frame")) << "the picker";
  ASSERT_EQ(program.laterStart({"textorra://close"}), 0);
  ASSERT_EQ(program.laterStart({"textorra://fill"}), 0);
  EXPECT_TRUE(showsWindow("Formular füllen", "frame")) << "the form-fill panel";
}

}  // namespace
}  // namespace textorra::e2e
