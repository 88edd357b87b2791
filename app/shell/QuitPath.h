#pragma once

// Ends the application the same way however it is asked to: by its own quit, by SIGTERM,
// SIGINT or SIGHUP (the session ending, a service manager, Ctrl+C in a terminal) or by the
// desktop session's logout. Each stops the event loop, and `finish` runs once, before the
// process ends. A logout is only a request until the session tells the application to
// end (the user may still cancel it): nothing is finished before then.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace textorra::app {

class QuitPath {
 public:
  // Needs the Qt application object; `finish` runs on the main thread when the event loop
  // is about to end. One at a time.
  explicit QuitPath(std::function<void()> finish);
  // Gives the signals their default handling back.
  ~QuitPath();
  QuitPath(const QuitPath&) = delete;
  QuitPath& operator=(const QuitPath&) = delete;

 private:
  void signalArrived();

  std::function<void()> finish_;
  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace textorra::app
