// Stands in for the application in the quit tests: prints "ready" once its event loop
// runs, "finished" whenever the quit path's finishing step runs, and the event loop's exit
// code, which it also ends with. With the argument "logout" it is a GUI application whose
// session asks to save before a logout, as the session manager does, and prints "asked";
// the logout may still be cancelled, so it keeps running until a signal ends it; once the
// event loop has run what the request queued, it prints "settled".

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/shell/QuitPath.h"

namespace {

// `afterReady` runs on the event loop once "ready" is out.
int run(const std::function<void()>& afterReady) {
  textorra::app::QuitPath quitPath([] { std::cout << "finished" << std::endl; });
  QTimer::singleShot(0, [&afterReady] {
    std::cout << "ready" << std::endl;
    afterReady();
  });
  const int code = QCoreApplication::exec();
  std::cout << "exit " << code << std::endl;
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "logout") {
    QGuiApplication application(argc, argv);
    return run([&application] {
      auto* manager = application.findChild<QSessionManager*>();
      if (manager == nullptr) {
        std::cout << "no session manager" << std::endl;
        return;
      }
      // What Qt does when the session manager asks its clients to save.
      Q_EMIT application.commitDataRequest(*manager);
      std::cout << "asked" << std::endl;
      QTimer::singleShot(0, [] { std::cout << "settled" << std::endl; });
    });
  }
  QCoreApplication application(argc, argv);
  return run([] {});
}
