// Every Linux backend in one process: constructs each, uses each once and exits. Run in
// the desktop session; the exit code tells whether every use worked. This is the proof
// that the backends link together and start side by side as the application needs them.
#include <QApplication>
#include <QClipboard>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/accessibility/AccessibilityReads.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/accessibility/linux/GLibDefaultContext.h"
#include "platform/input/linux/X11HotkeyRegistrar.h"
#include "platform/input/linux/XTestKeyStrokePoster.h"
#include "platform/screens/KeyPanel.h"
#include "platform/screens/linux/QtScreens.h"
#include "platform/system/linux/ClipboardPasteboard.h"
#include "platform/system/linux/GnomeSystemShortcuts.h"
#include "platform/system/linux/InotifyFileWatcher.h"
#include "platform/system/linux/JsonDefaultsStore.h"
#include "platform/system/linux/QtScheduler.h"
#include "platform/system/linux/SecretServiceKeychain.h"
#include "platform/system/linux/SystemRandomSource.h"
#include "platform/system/linux/ThreadPoolExecutor.h"
#include "platform/workspace/linux/GioDesktopEntries.h"
#include "platform/workspace/linux/X11Workspace.h"

namespace {

using namespace textorra;
using namespace textorra::platform;

// Raised by check() and read once at the end of main, so a failed use is counted without stopping
// the uses after it.
int failures = 0;

void check(bool passed, const char* what) {
  std::printf("%s %s\n", passed ? "ok    " : "FAILED", what);
  failures += passed ? 0 : 1;
}

// Runs the event loop until `done` holds, for at most five seconds.
bool loopUntil(const std::function<bool()>& done) {
  // The condition is asked before the clock, so one that already holds returns without touching
  // the event loop. It is asked once more after the loop, so a change made by the last round of
  // events still counts even when the five seconds ran out during that round.
  const QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication, because Qt sets up its event dispatcher while the application
  // object is constructed.
  textorra::keepQtOffTheGLibDefaultContext();
  QApplication application(argc, argv);
  QTemporaryDir folder;

  AtspiAccessibility accessibility;
  x11::GioDesktopEntries desktopEntries;
  X11Workspace workspace{desktopEntries};
  // Both open() calls can give null. That is reported as a failed check further down, and the use
  // that needs the object is then skipped.
  const auto poster = XTestKeyStrokePoster::open();
  const auto registrar = X11HotkeyRegistrar::open();
  QtScreens screens;
  KeyPanel panel(Size{200, 100});
  ClipboardPasteboard pasteboard(*QApplication::clipboard());
  // The settings file lives in the temporary folder, so the user's own settings stay untouched and
  // the file goes with the folder.
  JsonDefaultsStore defaults(folder.filePath("settings.json").toStdString());
  InotifyFileWatcher watcher;
  QtScheduler scheduler;
  SecretServiceKeychain keychain;
  SystemRandomSource random;
  ThreadPoolExecutor executor(2);

  check(accessibility.isProcessTrusted(), "accessibility: the bus answers and is switched on");
  AccessibilityReads reads(accessibility, executor, scheduler);
  // Empty means no answer yet, which keeps a read that never came back apart from one that came
  // back with an error.
  std::optional<AXError> focusRead;
  // The coroutine reaches its captures through this lambda object, so the lambda needs a name and
  // must outlive the suspended coroutine; a temporary called in place would leave it with dangling
  // captures.
  const auto readFocus = [&]() -> QCoro::Task<> {
    auto read = reads.read([](Accessibility& ax) {
      return ax.copyAttribute(ax.systemWide(), "AXFocusedUIElement").error;
    });
    focusRead = co_await std::move(read);
  };
  const auto focusTask = readFocus();
  // An answer other than apiDisabled passes, even another error: the desktop may have no focused
  // element, and the read still made its way to the executor and back.
  check(loopUntil([&] { return focusRead.has_value(); }) && focusRead != AXError::apiDisabled,
        "accessibility: the desktop's focus read off the main thread");

  check(poster != nullptr, "key strokes: XTest available");
  if (poster) {
    // Only the opening of the poster is judged; whether the key arrives anywhere is not looked at.
    poster->post(VirtualKey::escape, 0);
  }

  check(registrar != nullptr, "shortcuts: display opened");
  if (registrar) {
    // The result holds either a registration or a failure. A registration is owned by this
    // variable, so leaving the block destroys it, which is the release the message speaks of.
    const auto result = registrar->registerHotkey(
        {VirtualKey::space, ModifierFlag::control | ModifierFlag::option}, [] {},
        [](HotkeyFailure) {});
    check(std::holds_alternative<std::unique_ptr<HotkeyRegistration>>(result),
          "shortcuts: a chord registered and released");
  }

  check(!screens.screens().empty() && screens.mainScreen().has_value(), "screens: listed");

  // Stays shown through the workspace check as well, which looks for this process among the
  // running applications.
  panel.makeKeyAndOrderFront();
  check(loopUntil([&] { return panel.isVisible() && panel.isActiveWindow(); }),
        "panel: shown with the keyboard");
  check(loopUntil([&] {
          const auto running = workspace.runningApplications();
          return std::any_of(running.begin(), running.end(), [](const RunningApplication& app) {
            return app.processIdentifier == getpid();
          });
        }),
        "workspace: the panel's application is running");
  panel.orderOut();

  // Taken before the write, so that the restore below can put back what the user had copied.
  const auto before = pasteboard.snapshot();
  pasteboard.write("Einmal benutzt", false);
  check(loopUntil([&] { return QApplication::clipboard()->text() == "Einmal benutzt"; }),
        "clipboard: written");
  pasteboard.restore(before);

  defaults.set("oneProgram", DefaultsValue{true});
  // A second store opened on the same path has to get the value from the file; asking `defaults`
  // again could be answered from memory.
  check(JsonDefaultsStore(folder.filePath("settings.json").toStdString()).value("oneProgram") ==
            DefaultsValue{true},
        "settings: stored and read back");

  bool changed = false;
  const auto watch = watcher.watch(folder.path().toStdString(), FileWatcher::Target::folder,
                                   [&] { changed = true; });
  // The temporary stream closes at the end of this statement, so the file is created, written and
  // closed before the wait begins. The watch must already stand by then.
  std::ofstream(folder.filePath("touched").toStdString()) << "x";
  check(watch != nullptr && loopUntil([&] { return changed; }), "file watching: a change seen");

  bool scheduled = false;
  scheduler.schedule(0.01, [&] { scheduled = true; });
  check(loopUntil([&] { return scheduled; }), "scheduler: work ran");

  // Atomic because a pool thread sets it while this thread polls it.
  std::atomic<bool> executed = false;
  executor.execute([&] { executed = true; });
  check(loopUntil([&] { return executed.load(); }), "executor: work ran");

  // The read counts only after a successful save, so an entry left by an earlier run cannot pass
  // for this one. The removal below runs either way.
  const bool saved = keychain.save("org.textorra.OneProgram", "probe", "geheim").ok();
  check(saved && keychain.read("org.textorra.OneProgram", "probe").value == "geheim",
        "keyring: saved and read back");
  keychain.remove("org.textorra.OneProgram", "probe");

  // Starts as zeros so that untouched bytes show: 32 random bytes come out all zero with a chance
  // of 1 in 2^256.
  std::array<std::uint8_t, 32> bytes{};
  random.fill(bytes);
  check(bytes != std::array<std::uint8_t, 32>{}, "random: bytes drawn");

  // Only the shape is checked, so a desktop without any shortcuts passes with an empty object.
  check(currentSystemShortcutMap().is_object(), "desktop shortcuts: read");

  // The count is folded to 0 or 1 because an exit status keeps only its low eight bits: 256
  // failures would read as 0.
  return failures == 0 ? 0 : 1;
}
