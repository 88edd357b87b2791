/*
 * Checks the brand colour chosen for a palette and the mark drawn from it by sampling single
 * pixels. A pixel inside a square must have exactly the brand colour, and one in a gap, a rounded
 * corner or the empty ninth place must be fully transparent.
 */
#include <QPalette>

#include <gtest/gtest.h>

#include "app/shell/Brand.h"

namespace textorra::app {
namespace {

QPalette withWindow(const QColor& window) {
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  return palette;
}

TEST(BrandTest, TheColourFollowsTheLightnessOfTheWindow) {
  // A light window gets the darker violet, a dark window the lighter one, so the mark stands out
  // on both.
  EXPECT_EQ(colors::brand(withWindow(QColor(246, 245, 244))), QColor(122, 63, 242));
  EXPECT_EQ(colors::brand(withWindow(QColor(36, 36, 36))), QColor(169, 139, 255));
}

// At 18 pixels a square is 5.49 wide and the step 6.26: the squares' centres lie at
// 2.7, 9.0 and 15.3 along each axis.
TEST(BrandTest, TheMarkShowsThreeThreeAndTwoRoundedSquaresTopRowFirst) {
  const QColor brand = colors::brandLight;
  const QImage mark = brandMark::image(brandMark::menuBarSize, brand);
  ASSERT_EQ(mark.size(), QSize(18, 18));
  // The centres 2.7, 9.0 and 15.3 rounded to whole pixels, far enough from the edges to escape
  // their smoothing.
  const int centres[] = {3, 9, 15};
  const int squaresPerRow[] = {3, 3, 2};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const QColor pixel = mark.pixelColor(centres[column], centres[row]);
      if (column < squaresPerRow[row]) {
        EXPECT_EQ(pixel.rgba(), brand.rgba()) << "row " << row << ", column " << column;
      } else {
        EXPECT_EQ(pixel.alpha(), 0) << "no square at row " << row << ", column " << column;
      }
    }
  }
}

// At 66 pixels a square is 20.1 wide with gaps of 2.8 and corners rounded by 7.
TEST(BrandTest, TheSquaresOfTheMarkAreSeparateAndRounded) {
  const QImage mark = brandMark::image(66, colors::brandLight);
  EXPECT_EQ(mark.pixelColor(10, 10).rgba(), colors::brandLight.rgba());
  // The first square ends at 20.1 and the next begins at 22.9, so pixel 21 lies wholly in the gap.
  EXPECT_EQ(mark.pixelColor(21, 10).alpha(), 0) << "gap between the columns";
  EXPECT_EQ(mark.pixelColor(10, 21).alpha(), 0) << "gap between the rows";
  EXPECT_EQ(mark.pixelColor(0, 0).alpha(), 0) << "rounded corner";
  EXPECT_EQ(mark.pixelColor(56, 56).alpha(), 0) << "no third square in the last row";
}

TEST(BrandTest, TheTrayIconComesInTheSizesTraysAskFor) {
  const QIcon icon = brandMark::menuBarImage(withWindow(Qt::white));
  for (const int size : {16, 18, 22, 24, 32}) {
    // QIcon may hand out a smaller pixmap than asked for, so an equal size shows that the icon
    // really offers it.
    EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
  }
  const QImage large = icon.pixmap(32, 32).toImage();
  EXPECT_EQ(large.pixelColor(4, 4).rgba(), colors::brandLight.rgba());
}

}  // namespace
}  // namespace textorra::app
