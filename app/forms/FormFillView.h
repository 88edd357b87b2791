#pragma once

// The content of the form-fill window: the header with the number of fields, where they
// are and the assistant's status; one row per field; the answers to the chosen entries'
// questions; the note and the buttons. It keeps no state of its own: ticks, choices and
// answers go straight into the model, and every change of the rows asks for the value
// check. Return fills (while any row can be filled), Escape cancels.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/formfill/FormFillModel.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace textorra::app {

class ElidingLabel;
class EntryChoices;
class FormFillRowView;
class QuestionFields;
class TavoStatusView;

class FormFillView final : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void()> onSubmit;       // fill the ticked fields
    std::function<void()> onCancel;       // end without filling
    std::function<void()> onCheckValues;  // recompute the rows' value errors
  };

  // The view keeps the model for as long as it lives. `resolve` reads an entry's template
  // text (from the keyring for protected entries) for the questions of the ticked entries.
  FormFillView(std::shared_ptr<FormFillModel> model, FormFillModel::Resolver resolve,
               Callbacks callbacks, QWidget* parent = nullptr);
  ~FormFillView() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeRows();
  QWidget* makeQuestions();
  QWidget* makeFooter();

  void rowsChanged();
  void showRows();
  void showHeader();
  void showQuestions();
  void showFillButton();
  void orderTabs();
  void submit();

  std::shared_ptr<FormFillModel> model_;
  FormFillModel::Resolver resolve_;
  Callbacks callbacks_;
  EntryChoices* choices_;
  ElidingLabel* title_ = nullptr;
  ElidingLabel* subtitle_ = nullptr;
  TavoStatusView* status_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  std::vector<FormFillRowView*> rows_;
  QWidget* questionsDivider_ = nullptr;
  QWidget* questions_ = nullptr;
  QuestionFields* questionFields_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* fill_ = nullptr;
};

}  // namespace textorra::app
