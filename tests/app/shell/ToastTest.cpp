/*
 * Drives ToastPresenter with a hand-moved clock and checks where Toast would place itself. The
 * presenter gets a factory from Screen, and the objects it makes add their message to a list when
 * built and take it out when destroyed. The list therefore shows which toasts the presenter still
 * holds at a given moment.
 */
#include <gtest/gtest.h>

#include "app/shell/Toast.h"
#include "app/shell/ToastPresenter.h"
#include "tests/support/ManualScheduler.h"

namespace textorra::app {
namespace {

// Records which toasts are on screen.
struct Screen {
  std::vector<std::string> shown;

  class Window final : public ToastPresenter::Shown {
   public:
    Window(Screen& screen, std::string message) : screen_(screen), message_(std::move(message)) {
      screen_.shown.push_back(message_);
    }
    // Erases every equal message, so for a repeated text the old window must go before the new one
    // is built, or both entries vanish.
    ~Window() override { std::erase(screen_.shown, message_); }

   private:
    Screen& screen_;
    std::string message_;
  };

  ToastPresenter::Show show() {
    // Captures the Screen by address, so it must be declared before the presenter and outlive it.
    return [this](const std::string& message) { return std::make_unique<Window>(*this, message); };
  }
};

TEST(ToastPresenterTest, ShowsOneToastForItsTimeAndANewOneReplacesItAtOnce) {
  testing::ManualScheduler scheduler;
  Screen screen;
  ToastPresenter presenter(scheduler, screen.show());

  presenter.show("Erste");
  EXPECT_EQ(screen.shown, std::vector<std::string>{"Erste"});
  scheduler.advance(0.5);
  presenter.show("Zweite");
  EXPECT_EQ(screen.shown, std::vector<std::string>{"Zweite"}) << "the first goes at once";

  // The first toast's time ends at 1.8 s: it must not take the second one away.
  scheduler.advance(1.3);
  EXPECT_EQ(screen.shown, std::vector<std::string>{"Zweite"});
  EXPECT_EQ(screen.shown.size(), 1U);
  // The second toast began at 0.5 s and lasts 1.8 s, so it ends at 2.3 s; this step reaches 2.29
  // s.
  scheduler.advance(0.49);
  EXPECT_EQ(screen.shown, std::vector<std::string>{"Zweite"});
  scheduler.advance(0.01);
  EXPECT_TRUE(screen.shown.empty()) << "1.8 s after its own start";
  EXPECT_TRUE(screen.shown.empty());
}

TEST(ToastPresenterTest, TheSameMessageAgainStartsItsTimeAgain) {
  testing::ManualScheduler scheduler;
  Screen screen;
  ToastPresenter presenter(scheduler, screen.show());
  presenter.show("Kopiert");
  scheduler.advance(1.0);
  presenter.show("Kopiert");
  scheduler.advance(1.0);
  // 2.0 s after the first call but only 1.0 s after the second.
  EXPECT_EQ(screen.shown, std::vector<std::string>{"Kopiert"});
  scheduler.advance(0.8);
  EXPECT_TRUE(screen.shown.empty());
}

TEST(ToastPresenterTest, APendingHideAfterThePresenterIsGoneDoesNothing) {
  testing::ManualScheduler scheduler;
  Screen screen;
  {
    ToastPresenter presenter(scheduler, screen.show());
    presenter.show("Weg");
  }
  EXPECT_TRUE(screen.shown.empty());
  scheduler.advance(2);  // must not touch the destroyed presenter (ASan)
}

TEST(ToastTest, SitsCentredOnTheMainScreensVisibleFrame80PointsAboveItsBottom) {
  // A second screen left of and below the primary one; its visible frame leaves out a panel.
  const platform::Screen second{{-800, -300, 800, 600}, {-800, -260, 800, 560}};
  // Centred: x = -800 + (800 - 200) / 2 = -500. The y axis points up, so the visible bottom is
  // -260 and y = -260 + 80 = -180; the full frame would give -220.
  EXPECT_EQ(Toast::origin({200, 36}, second), (Point{-500, -180}));
  EXPECT_EQ(Toast::origin({200, 36}, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace textorra::app
