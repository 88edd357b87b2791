#pragma once

// The settings window: a fixed-size window of tabs, "Allgemein", "Tavo", "Datenschutz"
// and "Erweitert" in this order. Each tab is handed over ready-made by whoever owns its
// models; a tab that is not handed over is left out. The window registry counts it as the
// "settings" window. Strg+W closes it, and so does Escape unless a field holds a typed text
// that is not stored yet.

#include <QTabWidget>
#include <QWidget>
#include <memory>

namespace textorra::app {

class SettingsWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 580;
  static constexpr int kHeight = 560;

  struct Tabs {
    std::unique_ptr<QWidget> general;
    std::unique_ptr<QWidget> assistant;
    std::unique_ptr<QWidget> privacy;
    std::unique_ptr<QWidget> advanced;
  };

  explicit SettingsWindow(Tabs tabs, QWidget* parent = nullptr);

 protected:
  // Reaches here only with the keys the focused control has no use for (a shortcut
  // being recorded takes them all).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTabWidget* tabs_;
};

}  // namespace textorra::app
