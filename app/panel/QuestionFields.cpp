/*
 * Keeps a column of line edits in step with a list of question strings. setQuestions compares the
 * list with the questions behind the current fields and, only on a difference, drops the whole box
 * of fields and builds another. New fields start out empty, so the owner follows up with
 * showAnswers to fill them. Typing leaves through onEdit_, answers come in through showAnswers,
 * and none are stored beyond the fields' own text.
 */
#include "app/panel/QuestionFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/shell/TextStyles.h"

namespace textorra::app {

QuestionFields::QuestionFields(Options options,
                               std::function<void(const std::string&, const std::string&)> onEdit,
                               std::function<void(const std::string&, QLineEdit&)> onFieldMade,
                               QWidget* parent)
    : QWidget(parent),
      options_(options),
      onEdit_(std::move(onEdit)),
      onFieldMade_(std::move(onFieldMade)),
      layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
}

bool QuestionFields::setQuestions(const std::vector<std::string>& questions) {
  std::vector<std::string> shown;
  shown.reserve(fields_.size());
  for (const auto& [question, field] : fields_) {
    shown.push_back(question);
  }
  // Order counts: going from {"A", "B"} to {"B", "A"} makes new fields.
  if (shown == questions) {
    return false;
  }
  // The old fields may be running their own key handler right now: they go later.
  fields_.clear();
  if (box_ != nullptr) {
    // Hidden at once, since deleteLater leaves the box in the layout until the event loop runs.
    box_->hide();
    box_->deleteLater();
    box_ = nullptr;
  }
  if (questions.empty()) {
    return true;
  }
  box_ = new QWidget(this);
  auto* box = new QVBoxLayout(box_);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(options_.spacing);
  for (const std::string& question : questions) {
    const QString text = QString::fromStdString(question);
    auto* field = new QLineEdit(box_);
    field->setPlaceholderText(text);
    field->setAccessibleName(text);
    // textEdited fires for typing but not for setText, so showAnswers does not echo back through
    // onEdit_. The question is captured by value because the caller's list may be gone by then.
    connect(field, &QLineEdit::textEdited, this,
            [this, question](const QString& answer) { onEdit_(question, answer.toStdString()); });
    if (onFieldMade_) {
      onFieldMade_(question, *field);
    }
    if (options_.labelled) {
      auto* label = new QLabel(text, box_);
      label->setFont(textStyles::callout(font()));
      textStyles::setTextColor(*label, textStyles::secondary(palette()));
      label->setBuddy(field);
      auto* pair = new QVBoxLayout;
      pair->setSpacing(4);
      pair->addWidget(label);
      pair->addWidget(field);
      box->addLayout(pair);
    } else {
      box->addWidget(field);
    }
    fields_.emplace_back(question, field);
  }
  layout_->addWidget(box_);
  // Shown now rather than with the next turn of the loop, so that sizes count the fields.
  box_->show();
  return true;
}

void QuestionFields::showAnswers(const std::map<std::string, std::string>& answers) {
  for (const auto& [question, field] : fields_) {
    const auto found = answers.find(question);
    const QString answer =
        found == answers.end() ? QString() : QString::fromStdString(found->second);
    // setText would move the cursor to the end, even with the same text.
    if (field->text() != answer) {
      field->setText(answer);
    }
  }
}

}  // namespace textorra::app
