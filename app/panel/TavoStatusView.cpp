/*
 * Shows the assistant's status as either a still symbol or a turning ring of dots, and hides
 * itself when there is nothing to show. A new status and a palette change both end in refresh,
 * which gets the look from TavoStatusLook::of and applies it to the two child widgets.
 * BusyIndicator starts its timer when shown and stops it when hidden, so switching the spinner's
 * visibility is all that controls the animation.
 */
#include "app/panel/TavoStatusView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>

#include "app/panel/PanelIcons.h"
#include "app/panel/TavoStatusLook.h"
#include "app/shell/Brand.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

constexpr int kSymbolSize = 16;
constexpr int kDots = 8;

QColor toneColor(TavoStatusLook::Tone tone, const QPalette& palette) {
  switch (tone) {
    case TavoStatusLook::Tone::brand:
      return colors::brand(palette);
    case TavoStatusLook::Tone::secondary:
      return textStyles::secondary(palette);
    case TavoStatusLook::Tone::tertiary:
      return textStyles::tertiary(palette);
  }
  return textStyles::secondary(palette);
}

}  // namespace

TavoStatusView::TavoStatusView(QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), spinner_(new BusyIndicator(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(symbol_);
  layout->addWidget(spinner_);
  // Applies the initial status here, because setStatus returns early when given an equal one.
  refresh();
}

QSize TavoStatusView::largestSize() {
  // Takes the larger width and the larger height, so space reserved from it fits the symbol as
  // well as the spinner.
  return QSize(kSymbolSize, kSymbolSize).expandedTo(BusyIndicator::indicatorSize());
}

void TavoStatusView::setStatus(const TavoStatus& status) {
  if (status == status_) {
    return;
  }
  status_ = status;
  refresh();
}

void TavoStatusView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    // The colour is part of the key, so old pixmaps would not be picked by mistake, but they would
    // pile up with each palette.
    symbols_.clear();
    refresh();
  }
}

void TavoStatusView::refresh() {
  const TavoStatusLook look = TavoStatusLook::of(status_);
  const QColor color = toneColor(look.tone, palette());
  symbol_->setVisible(look.symbol == TavoStatusLook::Symbol::lock ||
                      look.symbol == TavoStatusLook::Symbol::sparkles);
  spinner_->setVisible(look.symbol == TavoStatusLook::Symbol::spinner);
  if (look.symbol == TavoStatusLook::Symbol::lock ||
      look.symbol == TavoStatusLook::Symbol::sparkles) {
    symbol_->setPixmap(symbolPixmap(static_cast<int>(look.symbol), color));
  }
  setVisible(look.symbol != TavoStatusLook::Symbol::none);
  setToolTip(QString::fromStdString(look.tooltip));
  setAccessibleName(QString::fromStdString(look.accessibleName));
  symbol_->setAccessibleName(accessibleName());
  spinner_->setAccessibleName(accessibleName());
}

// Renders each pair of symbol and colour once. Anything but the lock becomes sparkles, which is
// enough because refresh asks only for these two.
QPixmap TavoStatusView::symbolPixmap(int symbol, const QColor& color) {
  const std::pair key(symbol, color.rgba());
  auto found = symbols_.find(key);
  if (found == symbols_.end()) {
    const QIcon icon = symbol == static_cast<int>(TavoStatusLook::Symbol::lock)
                           ? panelIcons::lock(color)
                           : panelIcons::sparkles(color);
    found = symbols_.emplace(key, icon.pixmap(kSymbolSize, kSymbolSize)).first;
  }
  return found->second;
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
  setFixedSize(indicatorSize());
}

void BusyIndicator::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  painter.setPen(Qt::NoPen);
  const QColor color = textStyles::secondary(palette());
  for (int dot = 0; dot < kDots; ++dot) {
    // The leading dot is darkest; the ones behind it fade.
    const int age = (step_ - dot + kDots) % kDots;
    painter.setBrush(textStyles::withOpacity(color, 1.0 - age * 0.11));
    painter.save();
    // Each dot is drawn straight above the centre after turning by its multiple of 45 degrees;
    // save and restore keep the turns from adding up.
    painter.rotate(dot * 360.0 / kDots);
    painter.drawEllipse(QPointF(0, -5.5), 1.5, 1.5);
    painter.restore();
  }
}

void BusyIndicator::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_) {
    // At one step per 100 ms, a full turn of eight dots takes 0.8 seconds.
    step_ = (step_ + 1) % kDots;
    update();
  }
}

void BusyIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Zero stands for no running timer; the check prevents a second timer from replacing the id of
  // one that still runs.
  if (timer_ == 0) {
    timer_ = startTimer(100);
  }
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (timer_ != 0) {
    killTimer(timer_);
    timer_ = 0;
  }
}

}  // namespace textorra::app
