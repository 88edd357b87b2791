// Test entry for tests that need Qt's application object (clipboard, timers, windows).
// The platform plugin comes from QT_QPA_PLATFORM: "offscreen" for widget tests, xcb
// inside scripts/with-desktop. Without either (unit tests run where no X server is),
// "offscreen".

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/accessibility/linux/GLibDefaultContext.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // As in the program: desktop tests use the AT-SPI backend beside Qt's event loop.
  textorra::keepQtOffTheGLibDefaultContext();
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
