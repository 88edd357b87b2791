#pragma once

// The save problem banner above the detail form and the status bar along the bottom of
// the window, both following the model's save state and the store's file state.

#include <QFrame>

#include "app/editor/SaveProblem.h"

class QLabel;
class QPushButton;

namespace textorra::app::editor {

class DesktopFiles;
class ModelBridge;

SaveInputs currentSaveInputs(const ModelBridge& bridge);

class SaveBanner : public QFrame {
  Q_OBJECT

 public:
  SaveBanner(ModelBridge& bridge, DesktopFiles& files, QWidget* parent = nullptr);

 private:
  void refresh();

  ModelBridge& bridge_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* detail_;
  QPushButton* reload_;
};

class SaveStatusBar : public QFrame {
  Q_OBJECT

 public:
  SaveStatusBar(ModelBridge& bridge, DesktopFiles& files, QWidget* parent = nullptr);

  // Says what an operation just did, beside the save state, until the document changes
  // again.
  void showNotice(const QString& text);

 private:
  void refresh();

  ModelBridge& bridge_;
  QLabel* icon_;
  QLabel* text_;
  QLabel* notice_;
};

}  // namespace textorra::app::editor
