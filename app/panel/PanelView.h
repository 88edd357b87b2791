#pragma once

// The picker's content: the search row with the form-fill chip and the assistant's
// status, the ranked rows or an empty state, the accessibility bar while that permission
// is missing, and the question form over everything while questions are pending. Turns
// keys and clicks into PanelModel operations and the creator's callbacks, and reports the
// height it wants. Query edits go through PanelModel::setQuery; the field is set from the
// model only when the texts differ.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/panel/PanelPermissions.h"
#include "core/picker/PanelModel.h"

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QLineEdit;
class QListView;
class QPushButton;
class QShortcut;
class QStackedWidget;

namespace textorra::app {

class FillFormChip;
class PanelRows;
class QuestionForm;
class TavoStatusView;

class PanelView final : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(const Snippet&)> onChoose;
    std::function<void()> onCancel;
    std::function<void()> onSubmitAnswers;
    std::function<void(const std::string&)> onCreate;
    std::function<void()> onFillForm;
    std::function<void(double)> onPreferredHeight;
  };

  // `model` and `permissions` must outlive the view.
  PanelView(PanelModel& model, PanelPermissions& permissions, Callbacks callbacks,
            QWidget* parent = nullptr);
  ~PanelView() override;

  double preferredHeight() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeSearchRow();
  QWidget* makeEmptyState();
  QWidget* makeAccessibilityBar();
  void makeShortcuts();

  bool handleSearchKey(int key);
  // The rows are drawn in one set of colours whether the window has the keyboard or not.
  bool rowsLookTheSameInactive() const;
  void moveHighlight(std::int64_t step);
  void chooseSelected();
  void showQuery();
  void showRowsOrEmptyState();
  void showEmptyStateTexts();
  void showFormHint();
  void showAccessibilityBar();
  void questionsChanged();
  void selectionChanged();
  void showHighlight();
  void refocusSearchLater();
  void reportHeightIfChanged();

  PanelModel& model_;
  PanelPermissions& permissions_;
  Callbacks callbacks_;
  QLineEdit* search_ = nullptr;
  FillFormChip* chip_ = nullptr;
  QGraphicsOpacityEffect* chipOpacity_ = nullptr;
  QPropertyAnimation* chipFade_ = nullptr;
  bool chipOffered_ = false;
  TavoStatusView* status_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QListView* list_ = nullptr;
  PanelRows* rows_ = nullptr;
  QLabel* emptyMessage_ = nullptr;
  QPushButton* emptyButton_ = nullptr;
  QWidget* accessibilityDivider_ = nullptr;
  QWidget* accessibilityBar_ = nullptr;
  QuestionForm* questionForm_ = nullptr;
  QShortcut* fillFormShortcut_ = nullptr;
  std::vector<QShortcut*> numberShortcuts_;
  QShortcut* createShortcut_ = nullptr;
  bool questionsPending_ = false;
  std::optional<double> reportedHeight_;
};

}  // namespace textorra::app
