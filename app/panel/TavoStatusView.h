#pragma once

#include <QPixmap>
#include <QWidget>
#include <map>
#include <utility>

#include "core/tavo/TavoTypes.h"

class QLabel;

namespace textorra::app {

class BusyIndicator;

// The assistant's status as a small symbol with its tooltip and accessible name; nothing
// while the assistant is idle.
class TavoStatusView final : public QWidget {
  Q_OBJECT

 public:
  explicit TavoStatusView(QWidget* parent = nullptr);
  void setStatus(const TavoStatus& status);
  // The room the largest symbol or indicator takes.
  static QSize largestSize();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  // Each symbol is painted once per colour: a pixmap taken from a new icon stays in Qt's
  // pixmap cache, so painting it afresh at every opening of the picker would fill that
  // cache. The colours are the palette's few tones; a new palette starts afresh.
  QPixmap symbolPixmap(int symbol, const QColor& color);

  TavoStatus status_ = TavoStatus::idle();
  std::map<std::pair<int, QRgb>, QPixmap> symbols_;
  QLabel* symbol_;
  BusyIndicator* spinner_;
};

// An indeterminate progress indicator: a ring of dots turning while shown.
class BusyIndicator final : public QWidget {
  Q_OBJECT

 public:
  explicit BusyIndicator(QWidget* parent = nullptr);
  static QSize indicatorSize() { return {16, 16}; }
  QSize sizeHint() const override { return indicatorSize(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int step_ = 0;
  int timer_ = 0;
};

}  // namespace textorra::app
