/*
 * Pins the contrast helpers to fixed numbers: the ratio itself, the blending of translucent
 * colours, and the search for a colour that is legible on given backgrounds.
 */
#include <gtest/gtest.h>

#include "app/shell/Contrast.h"

namespace textorra::app {
namespace {

TEST(ContrastTest, RatiosMatchTheKnownValues) {
  struct Case {
    QColor first;
    QColor second;
    double ratio;
  };
  // Black and white appear in both orders because the ratio must not depend on which colour comes
  // first. The lower limit is 1, for equal colours.
  const Case cases[] = {
      {Qt::black, Qt::white, 21.0},
      {Qt::white, Qt::black, 21.0},
      {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
      {QColor(0x77, 0x77, 0x77), QColor(0xef, 0xef, 0xef), 3.89},
      {QColor(122, 63, 242), Qt::white, 5.50},
      {QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), 1.0},
  };
  for (const Case& sample : cases) {
    EXPECT_NEAR(contrast::ratio(sample.first, sample.second), sample.ratio, 0.01)
        << sample.first.name().toStdString() << " on " << sample.second.name().toStdString();
  }
}

TEST(ContrastTest, ATranslucentColourIsMeasuredAsPaintedOverItsBackground) {
  // An alpha of 128 of 255 covers about 50.2 percent, which leaves 127 of white's 255. An opaque
  // colour comes back unchanged.
  const QColor halfBlack(0, 0, 0, 128);
  EXPECT_EQ(contrast::over(halfBlack, Qt::white), QColor(127, 127, 127));
  EXPECT_EQ(contrast::over(QColor(10, 20, 30), Qt::white), QColor(10, 20, 30));
}

TEST(ContrastTest, ReachingMovesOnlyAsFarAsTheRatioNeeds) {
  const QColor grey(0x99, 0x99, 0x99);
  const QColor reached =
      contrast::reaching(grey, Qt::black, {Qt::white, QColor(0xef, 0xef, 0xef)}, contrast::kText);
  // Of the two backgrounds the grey one is the harder for dark text, so reaching the ratio there
  // covers white as well. The upper bound catches a result that went further towards black than
  // needed.
  EXPECT_GE(contrast::ratio(reached, QColor(0xef, 0xef, 0xef)), contrast::kText);
  EXPECT_LT(contrast::ratio(reached, QColor(0xef, 0xef, 0xef)), contrast::kText + 0.4);
  // Black on white already has the ratio, so it must not move towards white at all.
  EXPECT_EQ(contrast::reaching(Qt::black, Qt::white, {Qt::white}, contrast::kText),
            QColor(Qt::black));
  // Nothing between mid grey and a lighter grey reaches 4.5:1 on mid grey.
  EXPECT_EQ(contrast::reaching(Qt::gray, Qt::lightGray, {Qt::gray}, contrast::kText),
            QColor(Qt::lightGray));
}

}  // namespace
}  // namespace textorra::app
