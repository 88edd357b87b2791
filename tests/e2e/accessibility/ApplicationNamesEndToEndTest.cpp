// How the workspace names the frontmost application on the X11 desktop: by the desktop entry
// its window leads to, a dialog by its main window's entry, and by the window class where no
// entry exists.
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "platform/x11/Properties.h"
#include "platform/x11/X11Display.h"
#include "tests/fixtures/gtk/FormFixture.h"

extern char** environ;

namespace textorra::e2e {
namespace {

using platform::RunningApplication;

// named-windows.py in a process of its own; it ends with the object.
class NamedWindows {
 public:
  // Starts the script with one end of a socket pair as its standard input and keeps the other end,
  // so closing that end later tells the script that its input is over.
  explicit NamedWindows(std::vector<std::string> options) {
    std::array<int, 2> ends{};
    // Close-on-exec matters: otherwise the script would inherit a copy of the parent's end as well
    // and never see the end of its input. The duplicate made for standard input does not carry the
    // flag and stays open.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
      throw std::runtime_error("named windows: no socket pair");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    std::vector<std::string> arguments{"/usr/bin/python3", TEXTORRA_NAMED_WINDOWS_SCRIPT};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in the vector, which must therefore stay unchanged until
    // the process is spawned.
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The script has its own copy by now; the parent needs only the other end.
    close(ends[0]);
    input_ = ends[1];
    if (spawned != 0) {
      pid_ = -1;
      throw std::runtime_error("named windows: cannot start python3");
    }
  }
  ~NamedWindows() {
    close(input_);
    // With WNOHANG, waitpid returns 0 while the script still runs and its pid once it has ended. A
    // script that outlasts the polling is killed, and the blocking wait then collects it so that
    // no zombie remains.
    const bool ended = eventually([this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; });
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would close the same descriptor and wait for the same process a second time.
  NamedWindows(const NamedWindows&) = delete;
  NamedWindows& operator=(const NamedWindows&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

class ApplicationNames : public ::testing::Test {
 protected:
  // An installed application whose entry names its windows by their class, as LibreOffice's
  // entries do ("StartupWMClass=libreoffice-calc").
  static void SetUpTestSuite() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr) << "run under scripts/with-desktop";
    const std::filesystem::path folder = std::filesystem::path(dataHome) / "applications";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the entry is complete before
    // any test looks it up. The file name without its suffix is the identifier the tests expect,
    // and the window class differs from it and from the shown name, so a match must come through
    // the class.
    std::ofstream(folder / "textorra-notizblock.desktop") << "[Desktop Entry]\n"
                                                             "Type=Application\n"
                                                             "Name=Notizblock\n"
                                                             "Exec=true\n"
                                                             "StartupWMClass=Textorra-Notizen\n";
  }

  // The frontmost application once the window titled `title` of `pid` is in front.
  std::optional<RunningApplication> frontmostWindowTitled(pid_t pid, const std::string& title) {
    const auto display = platform::x11::openDisplay();
    std::optional<RunningApplication> front;
    // The pid alone is not enough, because a dialog and its main window belong to the same
    // process; the title tells which one is in front. After a timeout the last answer is returned,
    // possibly another application's, so the caller compares the pid again.
    eventually([&] {
      front = workspace.frontmostApplication();
      return front && front->processIdentifier == pid &&
             platform::x11::text(display.get(), static_cast<Window>(front->window),
                                 platform::x11::atom(display.get(), "_NET_WM_NAME")) == title;
    });
    return front;
  }

  // Must be declared before the workspace, which is constructed with it.
  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
};

TEST_F(ApplicationNames, TheDesktopEntryNamesTheApplicationElseTheWindowClass) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* frontWindow;
    std::string id;
    std::string shownName;
  };
  // The class Textorra-Notizen leads to the entry written in the suite's setup. Textorra-Dialog
  // has no entry there, so the second row passes only by way of the main window. In the third row
  // the class serves as both identifier and name.
  const std::vector<Case> cases = {
      {"a window whose class an entry names",
       {"--window-class", "Textorra-Notizen"},
       "Notizen",
       "textorra-notizblock",
       "Notizblock"},
      {"a dialog with a class of its own, transient for that window",
       {"--window-class", "Textorra-Notizen", "--dialog-class", "Textorra-Dialog"},
       "Notiz speichern",
       "textorra-notizblock",
       "Notizblock"},
      {"a window that no entry names",
       {"--window-class", "Notizen.py"},
       "Notizen",
       "Notizen.py",
       "Notizen.py"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one round only, so the windows of one case are gone before the next case opens its
    // own.
    NamedWindows windows(c.options);
    const auto front = frontmostWindowTitled(windows.pid(), c.frontWindow);
    ASSERT_TRUE(front && front->processIdentifier == windows.pid())
        << "the window \"" << c.frontWindow << "\" never came to the front";
    EXPECT_EQ(front->bundleIdentifier, c.id);
    EXPECT_EQ(front->localizedName, c.shownName);
  }
}

}  // namespace
}  // namespace textorra::e2e
