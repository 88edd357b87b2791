#pragma once

// The form laid over the picker while a chosen entry's questions wait for answers: one
// field per question, Return moving on and submitting on the last one, Escape or "Zurück"
// going back to the list. The answers live in the model.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/picker/PanelModel.h"

class QLabel;
class QVBoxLayout;

namespace textorra::app {

class QuestionFields;

class QuestionForm final : public QWidget {
  Q_OBJECT

 public:
  // `model` must outlive the form.
  QuestionForm(PanelModel& model, std::function<void()> onSubmit, QWidget* parent);

  // Return in the field of `question`: the next field, or submitting after the last one.
  void advance(const std::string& question);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  PanelModel& model_;
  std::function<void()> onSubmit_;
  QLabel* heading_;
  QVBoxLayout* layout_;
  QuestionFields* fields_;
};

}  // namespace textorra::app
