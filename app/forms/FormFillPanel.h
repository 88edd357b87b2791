#pragma once

// The form-fill window: a KeyPanel of 640 × 520 (at least 520 × 320) titled "Formular
// füllen" that holds the form-fill view. One panel per form fill: shown once in the
// top-right corner of the screen under the mouse, ordered out when the form fill ends,
// then released (also from inside one of its callbacks). Ordering it out gives the keyboard
// back to the form's window. Main thread only.

#include <functional>
#include <memory>

#include "app/forms/FormFillPositioner.h"
#include "app/forms/FormFillView.h"
#include "app/panel/PanelWindow.h"
#include "core/formfill/FormFillModel.h"
#include "platform/screens/KeyPanel.h"
#include "platform/screens/Screens.h"

namespace textorra::app {

class FormFillPanel {
 public:
  static constexpr Size kSize{640, 520};
  static constexpr Size kMinimumSize{520, 320};

  // Builds the window, not shown yet. The view keeps `model` until the window is gone,
  // with the next turn of the event loop after the panel is released. `resolve` reads an entry's
  // template text for the questions; `screens` must outlive the panel; `returnKeyboard`
  // activates the form's window (the workspace's activation of the form's application).
  FormFillPanel(std::shared_ptr<FormFillModel> model, FormFillModel::Resolver resolve,
                const platform::Screens& screens, std::function<void()> returnKeyboard,
                FormFillView::Callbacks callbacks);
  ~FormFillPanel();
  FormFillPanel(const FormFillPanel&) = delete;
  FormFillPanel& operator=(const FormFillPanel&) = delete;

  // Places the window and gives it the keyboard; the form's application stays active.
  void show();
  // Hides the window; the form's window gets the keyboard back.
  void orderOut();
  bool isVisible() const;

 private:
  std::unique_ptr<platform::KeyPanel> panel_;
  std::unique_ptr<PanelWindow> window_;
  FormFillPositioner positioner_;
};

}  // namespace textorra::app
