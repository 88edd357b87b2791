// The frontmost application and its activation on the X11 desktop.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <X11/Xatom.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "platform/x11/Properties.h"
#include "platform/x11/Windows.h"
#include "platform/x11/X11Display.h"
#include "tests/fixtures/gtk/FormFixture.h"

namespace textorra::e2e {
namespace {

using platform::RunningApplication;

// Each test gets a fresh fixture, so a form program of its own. The order of the members matters:
// `desktopEntries` comes before `workspace`, which is built on it, and being destroyed in reverse
// order it also outlives it.
class WorkspaceEndToEnd : public ::testing::Test {
 protected:
  // Polls, since a window becomes the active one some time after its program starts or asks for
  // it. An empty answer counts as "not yet" rather than as a failure.
  bool frontmostIs(pid_t pid) {
    return eventually([&] {
      const auto front = workspace.frontmostApplication();
      return front && front->processIdentifier == pid;
    });
  }

  platform::x11::GioDesktopEntries desktopEntries;
  platform::X11Workspace workspace{desktopEntries};
  FormFixture form;
};

// `frontmostIs` reports only yes or no, so the application is asked for again once the form is in
// front. The same value is then put to `isActive` and `isTerminated`, and the form's process must
// also be among the running applications.
TEST_F(WorkspaceEndToEnd, FrontmostApplicationIsTheFormWithItsIdentity) {
  ASSERT_TRUE(frontmostIs(form.pid()));
  const auto front = workspace.frontmostApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->bundleIdentifier, "org.textorra.FormFixture");
  EXPECT_TRUE(front->localizedName.has_value());
  EXPECT_NE(front->window, 0u);
  EXPECT_TRUE(workspace.isActive(*front));
  EXPECT_FALSE(workspace.isTerminated(*front));

  const auto running = workspace.runningApplications();
  EXPECT_TRUE(std::any_of(running.begin(), running.end(), [&](const RunningApplication& app) {
    return app.processIdentifier == form.pid();
  }));
}

// Desktop entries that name the form's application as no installed entry does.
class EntriesNamingTheForm final : public platform::x11::DesktopEntries {
 public:
  std::optional<platform::x11::DesktopEntry> byId(std::string_view id) override {
    if (id != "org.textorra.FormFixture") {
      return std::nullopt;
    }
    return platform::x11::DesktopEntry{std::string(id), "Rechnungsprogramm"};
  }
  // Finds nothing, so the name the test expects can only have come through `byId`.
  std::optional<platform::x11::DesktopEntry> byStartupWindowClass(std::string_view) override {
    return std::nullopt;
  }
};

// The application shares one object of desktop entries: the workspace asks the one it is
// given rather than a copy of its own.
TEST(WorkspaceEntries, TheApplicationIsNamedByTheEntriesTheWorkspaceIsGiven) {
  // Declared before the workspace, which keeps asking this object and so must not outlive it.
  EntriesNamingTheForm entries;
  platform::X11Workspace workspace{entries};
  FormFixture form;
  ASSERT_TRUE(eventually([&] {
    const auto front = workspace.frontmostApplication();
    return front && front->processIdentifier == form.pid();
  }));
  EXPECT_EQ(workspace.frontmostApplication()->localizedName, "Rechnungsprogramm");
}

// `target` is taken while the form is in front and used after another application took over, as a
// caller would use it who remembers where the user was before.
TEST_F(WorkspaceEndToEnd, ActivationBringsTheFormBackAfterAnotherWindowTookTheFocus) {
  ASSERT_TRUE(frontmostIs(form.pid()));
  const RunningApplication target = *workspace.frontmostApplication();

  std::optional<RunningApplication> other;
  {
    // The inner block bounds the second program's life: leaving it destroys `notes`, while `other`
    // still describes that application for the last check.
    FormFixture notes({.title = "Notizen", .applicationId = "org.textorra.OtherFixture"});
    ASSERT_TRUE(notes.waitFor([](const auto& s) { return s.active; }));
    ASSERT_TRUE(frontmostIs(notes.pid()));
    other = workspace.frontmostApplication();
    EXPECT_FALSE(workspace.isActive(target));

    EXPECT_TRUE(workspace.activate(target));
    // Being active is not enough: the keyboard has to be back in the field "Name", where it was
    // before the switch.
    EXPECT_TRUE(form.waitFor([](const auto& s) { return s.active && s.focus == "Name"; }))
        << "the form did not get the keyboard back";
    EXPECT_TRUE(frontmostIs(form.pid()));
    EXPECT_TRUE(workspace.isActive(target));
  }
  // The other application has ended.
  ASSERT_TRUE(other);
  // Polled, as the process may take a moment to be gone after its fixture is destroyed.
  EXPECT_TRUE(eventually([&] { return workspace.isTerminated(*other); }));
}

// The test process plays the program itself, with a window that carries the process's own id. Once
// that window is active, `frontmostApplication` still gives the form, while `isActive` follows the
// window that really has the focus: false for the form, true for ours.
TEST_F(WorkspaceEndToEnd, OurOwnWindowTakingTheKeyboardLeavesTheFrontmostApplication) {
  ASSERT_TRUE(frontmostIs(form.pid()));
  const RunningApplication target = *workspace.frontmostApplication();

  const auto display = platform::x11::openDisplay();
  ASSERT_NE(display, nullptr);
  const Window own = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 100, 100,
                                         200, 100, 0, 0, 0);
  // Xlib reads property data of format 32 as an array of `long`, even where that has 64 bits. A
  // `pid_t` is narrower there, so passing its address would make Xlib read past it.
  const long pid = getpid();
  XChangeProperty(display.get(), own, platform::x11::atom(display.get(), "_NET_WM_PID"),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid),
                  1);
  XMapWindow(display.get(), own);
  // No reply is awaited here, so without the flush the requests could stay in this connection's
  // buffer and the window unmapped.
  XFlush(display.get());
  const RunningApplication ours{getpid(), std::nullopt, std::nullopt, own};

  // The window manager takes the window on only once it has seen it mapped.
  EXPECT_TRUE(eventually([&] {
    // Asked again in each round, because a request made before the window manager manages the
    // window may have no effect.
    workspace.activate(ours);
    return platform::x11::activeWindow(display.get()) == own;
  })) << "our own window never became active";
  EXPECT_EQ(workspace.frontmostApplication(), target);
  EXPECT_FALSE(workspace.isActive(target));
  EXPECT_TRUE(workspace.isActive(ours));

  XDestroyWindow(display.get(), own);
  XFlush(display.get());
}

// A stopped process stands for a hung application: its window answers no ping. Qt sends
// its answer to the root window with other event masks than GTK does.
TEST_F(WorkspaceEndToEnd, APingIsAnsweredUnlessTheApplicationHangs) {
  for (const auto toolkit : {FormFixture::Toolkit::gtk, FormFixture::Toolkit::qt}) {
    SCOPED_TRACE(toolkit == FormFixture::Toolkit::gtk ? "GTK" : "Qt");
    FormFixture pinged({.toolkit = toolkit, .title = "Angepingt"});
    ASSERT_TRUE(frontmostIs(pinged.pid()));
    const RunningApplication target = *workspace.frontmostApplication();
    // The number stands for this one ping and is what `answered` is asked about later; 0 would
    // mean that none was sent.
    const std::uint64_t answering = workspace.ping(target);
    EXPECT_NE(answering, 0u) << "the form's window takes pings";
    EXPECT_TRUE(eventually([&] { return workspace.answered(answering); }));

    // SIGSTOP leaves the process and its window in place, so the ping is still delivered but
    // nobody reads it.
    ASSERT_EQ(::kill(pinged.pid(), SIGSTOP), 0);
    const std::uint64_t hanging = workspace.ping(target);
    // Only kept here and checked after SIGCONT, so the form is running again before the result is
    // judged. No answer is expected, so the wait normally lasts its whole bound, which is why it
    // is short.
    const bool answeredWhileStopped =
        eventually([&] { return workspace.answered(hanging); }, std::chrono::milliseconds(500));
    ASSERT_EQ(::kill(pinged.pid(), SIGCONT), 0);
    EXPECT_FALSE(answeredWhileStopped);
    // Still the ping sent while the process was stopped: it waited in the connection and is
    // answered late, under the same number.
    EXPECT_TRUE(eventually([&] { return workspace.answered(hanging); })) << "answered once running";
  }
}

// A window that never reads its events stands for a hung one; only its WM_PROTOCOLS say
// whether it takes part in pings at all.
TEST_F(WorkspaceEndToEnd, OnlyAWindowThatTakesPingsIsPinged) {
  const auto display = platform::x11::openDisplay();
  ASSERT_NE(display, nullptr);
  // Without the protocol, `ping` gives 0 and `answered(0)` is true at once. With it, the number is
  // not 0 and stays unanswered for the 300 ms, as nothing here reads the window's events.
  for (const bool takesPings : {false, true}) {
    SCOPED_TRACE(takesPings ? "takes pings" : "does not take pings");
    const Window window = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0,
                                              100, 100, 0, 0, 0);
    // Present in both rounds, so the window has a WM_PROTOCOLS list either way and the rounds
    // differ only in the ping entry.
    std::vector<Atom> protocols{platform::x11::atom(display.get(), "WM_DELETE_WINDOW")};
    if (takesPings) {
      protocols.push_back(platform::x11::atom(display.get(), "_NET_WM_PING"));
    }
    XSetWMProtocols(display.get(), window, protocols.data(), static_cast<int>(protocols.size()));
    // Waits until the server has processed the requests. A flush would only send them, and the
    // workspace could look at the window before its protocols are set.
    XSync(display.get(), False);

    const std::uint64_t ping = workspace.ping({0, std::nullopt, std::nullopt, window});
    EXPECT_EQ(ping != 0, takesPings);
    const bool answered =
        eventually([&] { return workspace.answered(ping); }, std::chrono::milliseconds(300));
    EXPECT_EQ(answered, !takesPings) << "a window that takes no part does not count as hung";
    XDestroyWindow(display.get(), window);
    XSync(display.get(), False);
  }
}

}  // namespace
}  // namespace textorra::e2e
