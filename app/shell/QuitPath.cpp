#include "app/shell/QuitPath.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace textorra::app {
namespace {

constexpr std::array kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but a global: the socket end it writes to, so that
// the event loop hears of the signal.
std::atomic<int> signalWriteEnd{-1};

extern "C" void noteQuitSignal(int signal) {
  const int savedError = errno;
  const auto byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(signalWriteEnd.load(), &byte, 1);
  errno = savedError;
}

}  // namespace

QuitPath::QuitPath(std::function<void()> finish) : finish_(std::move(finish)) {
  std::array<int, 2> ends{};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends.data()) != 0) {
    throw std::runtime_error("cannot create the socket pair for quit signals");
  }
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  int expected = -1;
  if (!signalWriteEnd.compare_exchange_strong(expected, writeEnd_)) {
    ::close(readEnd_);
    ::close(writeEnd_);
    throw std::logic_error("only one QuitPath may exist at a time");
  }
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { signalArrived(); });

  QCoreApplication* application = QCoreApplication::instance();
  QObject::connect(application, &QCoreApplication::aboutToQuit, notifier_.get(),
                   [this] { finish_(); });
  if (auto* session = qobject_cast<QGuiApplication*>(application)) {
    // Not on commitDataRequest: a logout may still be cancelled, and the quit the session
    // sends when it really ends comes through aboutToQuit.
    // The login item starts the application, when the user wants it; the session must not
    // bring it back on its own as well.
    QObject::connect(
        session, &QGuiApplication::saveStateRequest, notifier_.get(),
        [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
  }

  struct sigaction action {};
  action.sa_handler = noteQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kQuitSignals) {
    ::sigaction(signal, &action, nullptr);
  }
}

QuitPath::~QuitPath() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : kQuitSignals) {
    ::sigaction(signal, &action, nullptr);
  }
  signalWriteEnd.store(-1);
  notifier_.reset();
  ::close(readEnd_);
  ::close(writeEnd_);
}

void QuitPath::signalArrived() {
  std::array<char, 16> drained{};
  while (::read(readEnd_, drained.data(), drained.size()) > 0) {
  }
  // Not quit(): a window that refuses to close must not keep the process from ending when
  // the system asks it to.
  QCoreApplication::exit(0);
}

}  // namespace textorra::app
