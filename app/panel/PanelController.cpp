/*
 * Owns the picker's window and ties its view, its placement and its colours together. Showing,
 * hiding and height changes all go through positioner_, which moves the panel by way of window_.
 * The view reports its height back here, and a lost keyboard reaches positioner_ through
 * resignedKey. An event filter on the application renews the colours.
 */
#include "app/panel/PanelController.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <utility>

#include "app/panel/KeyPanelWindow.h"
#include "app/panel/PanelHeight.h"

namespace textorra::app {

// onCancel has two users: positioner_ is given it in the initialiser list, before the body moves
// it into the view. The panel comes first, as window_ refers to it and positioner_ to window_.
PanelController::PanelController(PanelModel& model, PanelPermissions& permissions,
                                 const platform::Screens& screens,
                                 std::function<void(const Snippet&)> onChoose,
                                 std::function<void()> onCancel,
                                 std::function<void()> onSubmitAnswers,
                                 std::function<void(const std::string&)> onCreate,
                                 std::function<void()> onFillForm)
    : panel_(std::make_unique<platform::KeyPanel>(Size{kPanelWidth, kPanelMaxHeight})),
      window_(std::make_unique<KeyPanelWindow>(*panel_)),
      positioner_(*window_, screens, onCancel) {
  panel_->setWindowTitle(QStringLiteral("Textorra"));
  useActiveColoursOnly();
  // Height reports that arrive while the controller is being destroyed go nowhere.
  QPointer<PanelController> self(this);
  panel_->setContent(
      new PanelView(model, permissions,
                    {std::move(onChoose), std::move(onCancel), std::move(onSubmitAnswers),
                     std::move(onCreate), std::move(onFillForm), [self](double height) {
                       if (self) {
                         self->setContentHeight(height);
                       }
                     }}));
  // New colours of the desktop are announced to the application.
  QCoreApplication::instance()->installEventFilter(this);
  connect(panel_.get(), &platform::KeyPanel::resignedKey, this,
          [this] { positioner_.resignedKey(); });
}

PanelController::~PanelController() {
  // The window may still report a lost keyboard while it goes; nobody is left to hear it.
  QObject::disconnect(panel_.get(), nullptr, this, nullptr);
  // Reset by hand so that the panel and its view go while the other members still exist.
  panel_.reset();
}

bool PanelController::eventFilter(QObject* watched, QEvent* event) {
  // panel_ is null once the destructor has reset it, and a palette change may still arrive then.
  if (watched == QCoreApplication::instance() &&
      event->type() == QEvent::ApplicationPaletteChange && panel_) {
    useActiveColoursOnly();
  }
  return QObject::eventFilter(watched, event);
}

void PanelController::useActiveColoursOnly() {
  // Starts from the application's palette, not the panel's own, which would still hold the colours
  // set last time.
  QPalette palette = QApplication::palette(panel_.get());
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto colorRole = static_cast<QPalette::ColorRole>(role);
    palette.setBrush(QPalette::Inactive, colorRole, palette.brush(QPalette::Active, colorRole));
  }
  panel_->setPalette(palette);
}

void PanelController::show(const std::optional<Rect>& anchor) {
  positioner_.show(anchor);
}

void PanelController::setContentHeight(double height) {
  positioner_.setContentHeight(height);
}

bool PanelController::isVisible() const {
  return positioner_.isVisible();
}

void PanelController::hide() {
  positioner_.hide();
}

}  // namespace textorra::app
