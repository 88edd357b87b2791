#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/shell/GermanQtTexts.h"

namespace textorra::app {
namespace {

TEST(GermanQtTextsTest, QtsOwnTextsAreGerman) {
  ASSERT_TRUE(installGermanQtTexts(*QCoreApplication::instance()));

  // The text of the standard Cancel button.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

}  // namespace
}  // namespace textorra::app
