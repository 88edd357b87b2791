#include "app/forms/FormFillPanel.h"

#include <cmath>
#include <utility>

#include "app/forms/FormFillTexts.h"
#include "app/panel/KeyPanelWindow.h"

namespace textorra::app {

FormFillPanel::FormFillPanel(std::shared_ptr<FormFillModel> model, FormFillModel::Resolver resolve,
                             const platform::Screens& screens, std::function<void()> returnKeyboard,
                             FormFillView::Callbacks callbacks)
    : panel_(std::make_unique<platform::KeyPanel>(kSize)),
      window_(std::make_unique<KeyPanelWindow>(*panel_)),
      positioner_(*window_, screens, std::move(returnKeyboard)) {
  panel_->setWindowTitle(QString::fromUtf8(formFillTexts::windowTitle));
  panel_->setMinimumSize(static_cast<int>(std::lround(kMinimumSize.width)),
                         static_cast<int>(std::lround(kMinimumSize.height)));
  panel_->setContent(new FormFillView(std::move(model), std::move(resolve), std::move(callbacks)));
}

FormFillPanel::~FormFillPanel() {
  // The panel is usually released from one of its own callbacks, that is from inside a
  // key or click handler of its view: the window, the view and the model go once that
  // handler has returned.
  panel_->hide();
  panel_.release()->deleteLater();
}

void FormFillPanel::show() {
  positioner_.show();
}

void FormFillPanel::orderOut() {
  positioner_.orderOut();
}

bool FormFillPanel::isVisible() const {
  return positioner_.isVisible();
}

}  // namespace textorra::app
