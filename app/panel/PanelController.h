#pragma once

// The picker window: a KeyPanel of 560 × 380 holding the picker view, placed next to the
// focused field or on the mouse's screen, following the view's preferred height, and
// ending the picker session when it loses the keyboard while shown. Made once and kept for
// the life of the application; the window is only shown and hidden. Main thread only.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/panel/PanelPermissions.h"
#include "app/panel/PanelPositioner.h"
#include "app/panel/PanelView.h"
#include "core/geometry/Geometry.h"
#include "core/picker/PanelModel.h"
#include "platform/screens/KeyPanel.h"
#include "platform/screens/Screens.h"

namespace textorra::app {

class PanelController final : public QObject {
  Q_OBJECT

 public:
  // `model`, `permissions` and `screens` must outlive the controller. `onCancel` runs when
  // the shown panel loses the keyboard.
  PanelController(PanelModel& model, PanelPermissions& permissions,
                  const platform::Screens& screens, std::function<void(const Snippet&)> onChoose,
                  std::function<void()> onCancel, std::function<void()> onSubmitAnswers,
                  std::function<void(const std::string&)> onCreate,
                  std::function<void()> onFillForm);
  ~PanelController() override;

  // Places the panel next to `anchor` (accessibility coordinates) or, without one, on the
  // mouse's screen, and gives it the keyboard.
  void show(const std::optional<Rect>& anchor);
  void setContentHeight(double height);
  bool isVisible() const;
  void hide();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The picker only lives while it has the keyboard (losing it closes it), so it is drawn
  // in the active colours from its first frame on: taking the keyboard then changes
  // nothing on screen, and the rows are not drawn again while a Return pressed at once
  // waits. Applied again whenever the application's colours change.
  void useActiveColoursOnly();

  std::unique_ptr<platform::KeyPanel> panel_;
  std::unique_ptr<PanelWindow> window_;
  PanelPositioner positioner_;
};

}  // namespace textorra::app
