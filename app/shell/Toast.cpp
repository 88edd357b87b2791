/*
 * Connects the presenter's timing to a real window: each message becomes a ToastWindow, which is
 * measured, placed on the main screen and handed over for the presenter to own.
 */
#include "app/shell/Toast.h"

#include <QString>
#include <memory>

#include "app/shell/ToastWindow.h"

namespace textorra::app {

Toast::Toast(Scheduler& scheduler, const platform::Screens& screens)
    : screens_(screens), presenter_(scheduler, [this](const std::string& message) {
        auto window = std::make_unique<ToastWindow>(QString::fromStdString(message));
        window->present(origin(window->fittingSize(), screens_.mainScreen()));
        return std::unique_ptr<ToastPresenter::Shown>(std::move(window));
      }) {}

void Toast::show(const std::string& message) {
  presenter_.show(message);
}

std::optional<Point> Toast::origin(const Size& size, const std::optional<platform::Screen>& main) {
  if (!main) {
    return std::nullopt;
  }
  const Rect& visible = main->visibleFrame;
  // A toast 200 wide on a visible frame spanning 0 to 1000 starts at 500 - 100 = 400.
  return Point{visible.midX() - 0.5 * size.width, visible.minY() + 80};
}

}  // namespace textorra::app
