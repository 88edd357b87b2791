#pragma once

#include <QWidget>

#include "app/shell/ToastPresenter.h"
#include "core/geometry/Geometry.h"

namespace textorra::app {

// The toast's window: the message on a capsule, above other windows, never focused,
// transparent to the mouse. Its rounded shape is a window mask, so it stays round without
// a compositor.
class ToastWindow final : public QWidget, public ToastPresenter::Shown {
 public:
  explicit ToastWindow(const QString& message);

  // Shows the window without activating it, at `origin` (Cocoa coordinates) when given.
  void present(const std::optional<Point>& origin);
  Size fittingSize() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace textorra::app
