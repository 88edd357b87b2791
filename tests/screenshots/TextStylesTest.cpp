/*
 * Checks the colours and font sizes that the application derives for secondary text. The colour
 * test blends each colour over each background before taking the ratio, just as the legibility
 * measurement does. The size test ties the smaller styles to one lower limit taken from the
 * desktop.
 */
#include <QApplication>
#include <algorithm>

#include <gtest/gtest.h>

#include "app/shell/Brand.h"
#include "app/shell/Contrast.h"
#include "app/shell/TextStyles.h"
#include "tests/screenshots/Palettes.h"

namespace textorra::app {
namespace {

// Secondary, tertiary and signal colours become text that reads on the window, the base and
// a window tinted towards the text, in both palettes, and keep their hue where they can.
TEST(TextStylesTest, TextColoursReadOnEveryBackgroundOfBothPalettes) {
  for (const QPalette& palette : {screenshots::lightPalette(), screenshots::darkPalette()}) {
    QColor tint = palette.color(QPalette::WindowText);
    // A tenth of the text colour over the window gives the third background: black over white
    // would turn 255 into about 230.
    tint.setAlphaF(0.1F);
    const QColor backgrounds[] = {palette.color(QPalette::Window), palette.color(QPalette::Base),
                                  contrast::over(tint, palette.color(QPalette::Window))};
    const QColor colours[] = {textStyles::secondary(palette), textStyles::tertiary(palette),
                              colors::warning(palette),
                              textStyles::legible(colors::brand(palette), palette)};
    for (const QColor& colour : colours) {
      for (const QColor& background : backgrounds) {
        EXPECT_GE(contrast::ratio(contrast::over(colour, background), background), contrast::kText)
            << colour.name().toStdString() << " on " << background.name().toStdString();
      }
    }
    // Already legible: unchanged.
    EXPECT_EQ(textStyles::legible(palette.color(QPalette::WindowText), palette),
              palette.color(QPalette::WindowText));
  }
}

// callout takes one point off and caption two, but neither goes below the smallest size. With an
// application font of 10 pt and a smallest size of 9, both give 9. The checks need a smallest size
// less than two points below the application font.
TEST(TextStylesTest, SmallerStylesStopAtTheDesktopsSmallFont) {
  const double smallest = textStyles::smallestPointSize();
  EXPECT_GT(smallest, 0);
  EXPECT_LT(smallest, QApplication::font().pointSizeF());
  QFont base = QApplication::font();
  EXPECT_EQ(textStyles::callout(base).pointSizeF(), std::max(smallest, base.pointSizeF() - 1));
  EXPECT_EQ(textStyles::caption(base).pointSizeF(), std::max(smallest, base.pointSizeF() - 2));
  EXPECT_GT(textStyles::caption(base).pointSizeF(), base.pointSizeF() - 2)
      << "a desktop without a small font of its own: one point under the application font";
  // The limit does not grow with the font passed in: from 20 pt the caption gets its full two
  // points off, as 18 lies above the limit.
  base.setPointSizeF(20);
  EXPECT_EQ(textStyles::caption(base).pointSizeF(), 18);
}

}  // namespace
}  // namespace textorra::app
