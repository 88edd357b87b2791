#pragma once

// The running application: every backend, the controller and the windows and tray over
// it, made in the order they depend on each other. One per process, after the Qt
// application object.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace textorra::app {

class ApplicationRoot {
 public:
  // The running application; nothing when something it cannot run without is missing (a
  // folder for its files, the display's XTest extension), with the German reason in
  // `problem`. That is found out before any part of it starts a thread.
  static std::unique_ptr<ApplicationRoot> make(std::string& problem);
  ~ApplicationRoot();
  ApplicationRoot(const ApplicationRoot&) = delete;
  ApplicationRoot& operator=(const ApplicationRoot&) = delete;

  // Shows the tray item and, per the start-up rule, the onboarding window.
  void start();
  // URLs of the application's scheme, from this start's arguments or a later start's.
  void dispatch(const std::vector<std::string>& urls);
  // A later start without arguments: where no tray shows the icon, the menu pops up.
  void activate();
  // Waits, for at most `bound`, until the work on background threads has ended; it reads
  // other applications through the backends, which go with this object. False when some
  // is still running (an application that does not answer holds it up).
  bool finishBackgroundWork(std::chrono::milliseconds bound);

 private:
  struct Essentials;
  struct Components;
  explicit ApplicationRoot(Essentials essentials);

  std::unique_ptr<Components> components_;
};

}  // namespace textorra::app
