#pragma once

// The recorder row of one global shortcut: its title, a button that shows the shortcut
// and records a new one when clicked (Escape cancels, Backspace clears), a button that
// clears it, and the orange warning of ShortcutRecording below.

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "app/settings/ShortcutRecording.h"

namespace textorra::app {

class ShortcutRecorder final : public QWidget {
  Q_OBJECT

 public:
  ShortcutRecorder(const QString& title, std::unique_ptr<ShortcutRecording> recording,
                   QWidget* parent = nullptr);
  ~ShortcutRecorder() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();

  std::unique_ptr<ShortcutRecording> recording_;
  QPushButton* record_;
  QToolButton* clear_;
  QWidget* warningRow_;
  QLabel* warningIcon_;
  QLabel* warning_;
};

}  // namespace textorra::app
