/*
 * Puts the model's pending questions on screen and turns keys and buttons into model operations.
 * Typing goes to the model through setAnswer, and the model's change signals bring questions,
 * heading and answers back into the widgets through rebuild or showAnswers. Return runs through
 * advance, which moves the focus or calls onSubmit_; the insert button calls onSubmit_ directly.
 * Escape and the back button both end in cancelQuestions.
 */
#include "app/panel/QuestionForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/panel/PanelTexts.h"
#include "app/panel/QuestionFields.h"
#include "app/shell/Brand.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

QuestionForm::QuestionForm(PanelModel& model, std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent),
      model_(model),
      onSubmit_(std::move(onSubmit)),
      heading_(new QLabel(this)),
      layout_(new QVBoxLayout(this)),
      fields_(new QuestionFields(
          {.labelled = true, .spacing = 14},
          [this](const std::string& question, const std::string& answer) {
            // Note the order: setAnswer takes the answer first, then the question.
            model_.setAnswer(answer, question);
          },
          [this](const std::string& question, QLineEdit& field) {
            // Runs for every field that setQuestions makes, so fields made later also get the
            // Escape filter and their Return handler.
            field.installEventFilter(this);
            connect(&field, &QLineEdit::returnPressed, this,
                    [this, question] { advance(question); });
          },
          this)) {
  setObjectName(QStringLiteral("questionForm"));
  setAutoFillBackground(false);
  layout_->setContentsMargins(20, 20, 20, 20);
  layout_->setSpacing(14);
  QFont headingFont = textStyles::title3(font());
  headingFont.setWeight(QFont::DemiBold);
  heading_->setFont(headingFont);
  heading_->setWordWrap(true);
  layout_->addWidget(heading_);
  layout_->addWidget(fields_);
  layout_->addStretch(1);
  auto* buttons = new QHBoxLayout;
  auto* back = new QPushButton(QStringLiteral("Zurück"), this);
  back->setObjectName(QStringLiteral("backToList"));
  back->setAutoDefault(false);
  auto* insert = new QPushButton(QStringLiteral("Einfügen"), this);
  insert->setObjectName(QStringLiteral("submitAnswers"));
  insert->setAutoDefault(false);
  insert->setPalette(colors::prominent(insert->palette()));
  buttons->addWidget(back);
  buttons->addStretch(1);
  buttons->addWidget(insert);
  layout_->addLayout(buttons);
  connect(back, &QPushButton::clicked, this, [this] { model_.cancelQuestions(); });
  // Escape anywhere in the form, as "Zurück" would do, without the button's delayed click.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Limits the shortcut to times when the focus is in the form or one of its children, leaving
  // Escape elsewhere in the window to others.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { model_.cancelQuestions(); });
  connect(insert, &QPushButton::clicked, this, [this] { onSubmit_(); });

  // Both signals lead to the same rebuild; a run that finds the questions unchanged only refreshes
  // the heading and the answers.
  connect(bridge(model.questionsChanged(), this), &SignalBridge::changed, this,
          &QuestionForm::rebuild);
  connect(bridge(model.questionSnippetChanged(), this), &SignalBridge::changed, this,
          &QuestionForm::rebuild);
  connect(bridge(model.answersChanged(), this), &SignalBridge::changed, this,
          [this] { fields_->showAnswers(model_.answers()); });
  rebuild();
}

void QuestionForm::rebuild() {
  heading_->setText(QString::fromStdString(panelTexts::questionHeading(model_.questionSnippet())));
  const bool rebuilt = fields_->setQuestions(model_.questions());
  fields_->showAnswers(model_.answers());
  // Without new fields, visibility and focus stay as they are; otherwise a changed heading would
  // pull the keyboard back to the first field while the user types in a later one.
  if (!rebuilt) {
    return;
  }
  setVisible(!model_.questions().empty());
  if (model_.questions().empty()) {
    return;
  }
  // Brings the form above its sibling widgets. front() is valid below because the empty list has
  // already returned.
  raise();
  fields_->fields().front().second->setFocus();
}

// With the questions {"Name", "Datum"}, Return in "Name" focuses the field of "Datum", and Return
// in "Datum" finds no successor and submits. A question the model no longer holds also submits.
void QuestionForm::advance(const std::string& question) {
  const auto& questions = model_.questions();
  const auto found = std::find(questions.begin(), questions.end(), question);
  if (found != questions.end() && found + 1 != questions.end()) {
    const std::string& next = *(found + 1);
    for (const auto& [candidate, field] : fields_->fields()) {
      if (candidate == next) {
        field->setFocus();
      }
    }
    return;
  }
  onSubmit_();
}

bool QuestionForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Handles an Escape that reaches a field as a key press; returning true keeps the line edit
    // from seeing it as well.
    model_.cancelQuestions();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void QuestionForm::paintEvent(QPaintEvent* /*event*/) {
  // Covers the list under it completely.
  QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}

}  // namespace textorra::app
