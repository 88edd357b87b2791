// The textorra program: one instance per user that lives in the tray. A later start hands
// its URL arguments (or none) to the running instance and ends.
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/AppIdentity.h"
#include "app/main/ApplicationRoot.h"
#include "app/main/IdleHeapTrim.h"
#include "app/shell/AppLook.h"
#include "app/shell/Brand.h"
#include "app/shell/GermanQtTexts.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/WindowRoles.h"
#include "core/files/Files.h"
#include "platform/accessibility/linux/GLibDefaultContext.h"
#include "platform/system/linux/QtScheduler.h"

namespace {

using namespace textorra::app;

// How long a later start waits for a running instance that may still be starting.
constexpr std::chrono::milliseconds kHandOverPatience{5000};
// How long quitting waits for background reads of other applications to end.
constexpr std::chrono::milliseconds kBackgroundWorkPatience{3000};

}  // namespace

int main(int argc, char** argv) {
  keepLargeBlocksOutOfTheHeap();
  const std::vector<std::string> arguments(argv + 1, argv + argc);

  std::string problem;
  const auto folder = instanceFolder(textorra::files::processEnvironment, problem);
  if (!folder) {
    std::fprintf(stderr, "textorra: %s\n", problem.c_str());
    return 1;
  }
  InstanceLockAttempt attempt = InstanceLock::acquire(*folder);
  if (attempt.heldElsewhere) {
    if (handOverToRunningInstance(*folder, arguments, kHandOverPatience)) {
      return 0;
    }
    std::fprintf(stderr, "textorra: Die laufende Instanz hat nicht geantwortet.\n");
    return 1;
  }
  if (!attempt.lock) {
    std::fprintf(stderr, "textorra: %s\n", attempt.problem.c_str());
    return 1;
  }

  textorra::keepQtOffTheGLibDefaultContext();
  // A GTK platform theme that Qt may load would attach GTK's accessibility bridge to the
  // AT-SPI connection the accessibility backend uses.
  ::setenv("NO_AT_BRIDGE", "1", 1);
  QApplication application(argc, argv);
  // Both are read while the application object is made, and meant for this process
  // alone: the programs it starts (itself again, opened files, the desktop's settings)
  // run with GLib's event loop and their accessibility as usual.
  ::unsetenv("QT_NO_GLIB");
  ::unsetenv("NO_AT_BRIDGE");
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName(
      QString::fromUtf8(kApplicationID.data(), kApplicationID.size()));
  QApplication::setApplicationName(QStringLiteral("Textorra"));
  // Every window's icon in the taskbar and window switcher, where the desktop would show a
  // generic picture.
  QApplication::setWindowIcon(textorra::app::brandMark::windowIcon());
  installGermanQtTexts(application);
  textorra::app::appLook::install();
  installWindowRoles();

  textorra::platform::QtScheduler heapTrimScheduler;
  IdleHeapTrim heapTrim(heapTrimScheduler, releaseFreeHeapPages);
  // Every window of the program has lost the keyboard: the picker has closed, or a window
  // was left. The connection ends with its context, before the trim goes.
  const QObject heapTrimContext;
  QObject::connect(&application, &QGuiApplication::focusWindowChanged, &heapTrimContext,
                   [&heapTrim](const QWindow* window) {
                     if (window == nullptr) {
                       heapTrim.burstEnded();
                     }
                   });

  const std::unique_ptr<ApplicationRoot> root = ApplicationRoot::make(problem);
  if (!root) {
    std::fprintf(stderr, "textorra: %s\n", problem.c_str());
    return 1;
  }
  InstanceServer server(*folder, *attempt.lock, getuid());
  server.onURLs = [&root](std::vector<std::string> urls) { root->dispatch(urls); };
  server.onActivate = [&root] { root->activate(); };
  if (!server.listen()) {
    std::fprintf(stderr, "textorra: %s\n", server.problem().c_str());
    return 1;
  }
  root->start();
  // This start's own URLs are commands like those a later start hands over; the server
  // passes on only the application's scheme, and the dispatcher skips anything else.
  root->dispatch(arguments);
  heapTrim.burstEnded();
  const int status = QApplication::exec();
  // The quit has saved the edits and given the clipboard back. Work still reading an
  // application that does not answer would use the backends after they are gone: then the
  // process ends without taking them down.
  if (!root->finishBackgroundWork(kBackgroundWorkPatience)) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  // What the ended work handed back resumes the tasks that wait for it, so that they end
  // too instead of staying suspended.
  QCoreApplication::sendPostedEvents();
  return status;
}
