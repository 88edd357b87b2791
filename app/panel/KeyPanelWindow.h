#pragma once

#include "app/panel/PanelWindow.h"
#include "platform/screens/KeyPanel.h"

namespace textorra::app {

// The platform's KeyPanel as the window that placement code moves and shows.
class KeyPanelWindow final : public PanelWindow {
 public:
  // `panel` must outlive this object.
  explicit KeyPanelWindow(platform::KeyPanel& panel) : panel_(panel) {}

  Rect frame() const override { return panel_.frame(); }
  void setFrame(const Rect& frame) override { panel_.setFrame(frame); }
  bool isVisible() const override { return panel_.isVisible(); }
  void makeKeyAndOrderFront() override { panel_.makeKeyAndOrderFront(); }
  void orderOut() override { panel_.orderOut(); }

 private:
  platform::KeyPanel& panel_;
};

}  // namespace textorra::app
