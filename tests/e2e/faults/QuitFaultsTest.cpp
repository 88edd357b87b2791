// Quitting the running textorra program while its editor holds edits that a full disk
// keeps from being saved: the tray's quit asks, and "Zurück" keeps the program and the
// edits; "Trotzdem beenden" keeps them in the state folder, which outlasts the session;
// only when no disk takes them do they wait in the session's folder, and the question says
// so. The next start opens the editor by itself and says where they are. The program runs
// with its data on a small file system of its own that the test fills, and is driven by
// keys and read over the accessibility bus.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files/Files.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/system/linux/JsonDefaultsStore.h"
#include "tests/e2e/faults/SmallFilesystem.h"
#include "tests/e2e/support/DesktopProbe.h"
#include "tests/e2e/support/ShownElements.h"

namespace textorra {
namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 15000;
const std::string kSnippets = R"({"version": 2, "groups": [], "snippets": [
  {"id": "ort", "title": "Ort", "value": "Köln"}]}
)";

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool within(int timeoutMs, const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, timeoutMs);
}

class QuitFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (disk.folder().empty()) {
      GTEST_SKIP() << "no small file system to fill: " << disk.problem();
    }
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(probe.isConnected()) << "no X display: run under scripts/with-desktop";
    const fs::path root = home.path().toStdString();
    runtime = root / "run";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString((disk.folder() / "data").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((root / "cache").string()));
    environment.remove("XDG_STATE_HOME");
    useHome(root / "home");
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    data = disk.folder() / "data" / "Textorra";
    fs::create_directories(data);
    std::ofstream(data / "snippets.json", std::ios::binary) << kSnippets;
    fs::create_directories(root / "config" / "Textorra");
    platform::JsonDefaultsStore(root / "config" / "Textorra" / "defaults.json")
        .set("onboardingCompleted", DefaultsValue{true});
    ax.setMessagingTimeout(ax.systemWide(), 1);
  }

  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished();
    }
  }

  // The home folder; the state folder is the default one below it.
  void useHome(const fs::path& folder) {
    fs::create_directories(folder);
    environment.insert("HOME", QString::fromStdString(folder.string()));
    stateFolder = folder / ".local" / "state" / "Textorra";
  }

  void start() {
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromUtf8(TEXTORRA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(within(kTimeoutMs, [&] {
      return fs::exists(runtime / "org.textorra.Textorra.socket");
    })) << "the program never listened";
  }

  // SIGTERM, as the session or a service manager ends it; true when it ended cleanly.
  bool terminate() {
    program.terminate();
    return program.waitForFinished(kTimeoutMs) && program.exitStatus() == QProcess::NormalExit &&
           program.exitCode() == 0;
  }

  // The menu a later start pops up where no tray is; its item counted from the top (Down)
  // or from the bottom (Up), as it is not on the accessibility bus.
  ::testing::AssertionResult chooseFromMenu(unsigned long direction, int presses) {
    QProcess later;
    later.setProcessEnvironment(environment);
    later.start(QString::fromUtf8(TEXTORRA_PROGRAM), {});
    if (!later.waitForFinished(kTimeoutMs) || later.exitCode() != 0) {
      return ::testing::AssertionFailure() << "a later start failed";
    }
    if (!within(kTimeoutMs, [&] { return probe.isPopUpShown("textorra"); }) ||
        !within(kTimeoutMs, [&] { return probe.isKeyboardGrabbed(); })) {
      return ::testing::AssertionFailure() << "the menu did not pop up";
    }
    for (int press = 0; press < presses; ++press) {
      probe.tapKey(direction);
    }
    probe.tapKey(XK_Return);
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult openEditor() { return chooseFromMenu(XK_Down, 3); }
  ::testing::AssertionResult quitFromMenu() { return chooseFromMenu(XK_Up, 1); }

  std::vector<e2e::ShownElement> shown() {
    return e2e::shownElements(ax, static_cast<pid_t>(program.processId()));
  }
  ::testing::AssertionResult shows(const std::string& part) {
    std::vector<e2e::ShownElement> last;
    if (within(kTimeoutMs, [&] {
          last = shown();
          return e2e::findShown(last, part) != nullptr;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "never shown: " << part << "\n" << e2e::describe(last);
  }
  ::testing::AssertionResult focusedWindow(const std::string& title) {
    std::optional<std::string> focused;
    if (within(kTimeoutMs, [&] {
          focused = probe.focusedWindowTitle();
          return focused && focused->starts_with(title);
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "in front: " << focused.value_or("nothing") << ", not " << title;
  }
  ::testing::AssertionResult focusOn(const std::string& title) {
    if (within(kTimeoutMs, [&] {
          const std::vector<e2e::ShownElement> elements = shown();
          const e2e::ShownElement* focused = e2e::focusedElement(elements);
          return focused != nullptr && focused->title == title;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the keyboard is not in " << title;
  }

  e2e::SmallFilesystem disk{64 * 1024};
  QTemporaryDir home;
  fs::path runtime;
  fs::path data;
  fs::path stateFolder;
  QProcessEnvironment environment;
  QProcess program;
  platform::AtspiAccessibility ax;
  e2e::DesktopProbe probe;
};

TEST_F(QuitFaults, OnAFullDiskTheEditsGoToTheStateFolderAndTheNextStartShowsThem) {
  start();
  ASSERT_TRUE(openEditor());
  ASSERT_TRUE(focusedWindow("Snippets bearbeiten"));
  ASSERT_TRUE(disk.fill()) << "the file system did not fill up";
  probe.chord({XK_Control_L, XK_n});
  ASSERT_TRUE(focusOn("Titel"));
  probe.typeText("Steuernummer");
  ASSERT_TRUE(focusedWindow("Snippets bearbeiten – Nicht gespeichert"));

  // The tray's quit tries once more, then asks what to do, saying what and why.
  ASSERT_TRUE(quitFromMenu());
  ASSERT_TRUE(focusedWindow("Änderungen lassen sich nicht speichern"));
  EXPECT_TRUE(shows("Nicht gespeichert: „Steuernummer“."));
  EXPECT_TRUE(shows("Kein Speicherplatz mehr frei."));
  EXPECT_TRUE(shows("in einer eigenen Datei abgelegt")) << "the home disk takes them";
  probe.tapKey(XK_Tab);
  ASSERT_TRUE(focusOn("Trotzdem beenden"));
  probe.tapKey(XK_space);
  ASSERT_TRUE(program.waitForFinished(kTimeoutMs)) << "the program did not quit";
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(bytesOf(data / "snippets.json"), kSnippets);
  const fs::path kept = stateFolder / "snippets.unsaved.json";
  ASSERT_TRUE(fs::exists(kept)) << "nothing kept in the state folder";
  EXPECT_NE(bytesOf(kept).find("Steuernummer"), std::string::npos) << bytesOf(kept);
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::mask, files::kOwnerOnly);
  EXPECT_FALSE(fs::exists(runtime / "textorra" / "snippets.unsaved.json"));

  // The next start opens the editor by itself, its banner naming the copy.
  start();
  ASSERT_TRUE(focusedWindow("Snippets bearbeiten"));
  EXPECT_TRUE(shows("Änderungen vom letzten Beenden"));
  EXPECT_TRUE(shows(kept.string()));
  EXPECT_TRUE(shows("Datei öffnen"));
  EXPECT_TRUE(terminate());
}

TEST_F(QuitFaults, WhenNoDiskTakesTheEditsTheQuitSaysTheyLastUntilLogout) {
  useHome(disk.folder() / "home");  // full as well
  start();
  ASSERT_TRUE(openEditor());
  ASSERT_TRUE(focusedWindow("Snippets bearbeiten"));
  ASSERT_TRUE(disk.fill()) << "the file system did not fill up";
  probe.chord({XK_Control_L, XK_n});
  ASSERT_TRUE(focusOn("Titel"));
  probe.typeText("Steuernummer");
  ASSERT_TRUE(focusedWindow("Snippets bearbeiten – Nicht gespeichert"));

  ASSERT_TRUE(quitFromMenu());
  ASSERT_TRUE(focusedWindow("Änderungen lassen sich nicht speichern"));
  EXPECT_TRUE(shows("nur bis zum Abmelden"));
  probe.tapKey(XK_Escape);  // "Zurück"
  ASSERT_TRUE(focusedWindow("Snippets bearbeiten – Nicht gespeichert"));
  EXPECT_FALSE(program.waitForFinished(1000)) << "the program keeps running";
  EXPECT_EQ(bytesOf(data / "snippets.json"), kSnippets);

  // SIGTERM cannot ask: the edits go to the session's folder, as no disk takes them.
  EXPECT_TRUE(terminate());
  EXPECT_EQ(bytesOf(data / "snippets.json"), kSnippets);
  const fs::path kept = runtime / "textorra" / "snippets.unsaved.json";
  ASSERT_TRUE(fs::exists(kept)) << "nothing kept in the session's folder";
  EXPECT_NE(bytesOf(kept).find("Steuernummer"), std::string::npos) << bytesOf(kept);
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::mask, files::kOwnerOnly);
  EXPECT_TRUE(fs::exists(data / ".snippets.unsaved.in-session-28"))
      << "the full disk still took the empty mark";

  // The next start, the disk still full, opens the editor and says where they are.
  start();
  ASSERT_TRUE(focusedWindow("Snippets bearbeiten"));
  EXPECT_TRUE(shows("Änderungen vom letzten Beenden"));
  EXPECT_TRUE(shows(kept.string()));
  EXPECT_TRUE(terminate());
  EXPECT_FALSE(fs::exists(data / ".snippets.unsaved.in-session-28")) << "told once";
}

}  // namespace
}  // namespace textorra
