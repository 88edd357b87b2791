#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

#include "app/panel/TavoStatusView.h"

namespace textorra::app {
namespace {

qint64 symbolKey(const TavoStatusView& view) {
  const auto* symbol = view.findChild<QLabel*>();
  return symbol == nullptr ? 0 : symbol->pixmap().cacheKey();
}

// The status changes at every opening of the picker; a symbol painted afresh each time
// would stay in Qt's pixmap cache and the program would grow with every opening.
TEST(TavoStatusViewTest, PaintsEachSymbolOncePerColour) {
  TavoStatusView view;
  view.setStatus(TavoStatus::done());
  const qint64 done = symbolKey(view);
  ASSERT_NE(done, 0);

  view.setStatus(TavoStatus::skipped(TavoSkipReason::noContext));
  const qint64 skipped = symbolKey(view);
  EXPECT_NE(skipped, done) << "another colour";
  view.setStatus(TavoStatus::skipped(TavoSkipReason::secureField));
  const qint64 locked = symbolKey(view);
  EXPECT_NE(locked, skipped) << "another symbol";

  view.setStatus(TavoStatus::done());
  EXPECT_EQ(symbolKey(view), done);
  view.setStatus(TavoStatus::skipped(TavoSkipReason::noContext));
  EXPECT_EQ(symbolKey(view), skipped);
  view.setStatus(TavoStatus::skipped(TavoSkipReason::secureField));
  EXPECT_EQ(symbolKey(view), locked);

  // Another palette paints in its own colours.
  QPalette palette = view.palette();
  palette.setColor(QPalette::PlaceholderText, Qt::red);
  view.setPalette(palette);
  view.setStatus(TavoStatus::skipped(TavoSkipReason::noContext));
  EXPECT_NE(symbolKey(view), skipped);
}

}  // namespace
}  // namespace textorra::app
