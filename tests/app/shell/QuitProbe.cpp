// Stands in for the application in the quit tests: prints "ready" once its event loop
// runs, "finished" whenever the quit path's finishing step runs, and the event loop's exit
// code, which it also ends with.

#include <QCoreApplication>
#include <QTimer>
#include <iostream>

#include "app/shell/QuitPath.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  textorra::app::QuitPath quitPath([] { std::cout << "finished" << std::endl; });
  QTimer::singleShot(0, [] { std::cout << "ready" << std::endl; });
  const int code = QCoreApplication::exec();
  std::cout << "exit " << code << std::endl;
  return code;
}
