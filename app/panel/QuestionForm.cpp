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
#include "app/shell/Brand.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra {

QuestionForm::QuestionForm(PanelModel& model, std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent),
      model_(model),
      onSubmit_(std::move(onSubmit)),
      heading_(new QLabel(this)),
      layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("questionForm"));
  setAutoFillBackground(false);
  layout_->setContentsMargins(20, 20, 20, 20);
  layout_->setSpacing(14);
  QFont headingFont = TextStyles::title3(font());
  headingFont.setWeight(QFont::DemiBold);
  heading_->setFont(headingFont);
  heading_->setWordWrap(true);
  layout_->addWidget(heading_);
  // The fields go in here; the stretch and the buttons stay below them.
  layout_->addStretch(1);
  auto* buttons = new QHBoxLayout;
  auto* back = new QPushButton(QStringLiteral("Zurück"), this);
  back->setObjectName(QStringLiteral("backToList"));
  back->setAutoDefault(false);
  auto* insert = new QPushButton(QStringLiteral("Einfügen"), this);
  insert->setObjectName(QStringLiteral("submitAnswers"));
  insert->setAutoDefault(false);
  QPalette prominent = insert->palette();
  const QColor brand = Color::brand(palette());
  prominent.setColor(QPalette::Button, brand);
  // The dark palette's brand colour is light: dark text reads on it, white does not.
  prominent.setColor(QPalette::ButtonText,
                     brand.lightness() > 160 ? QColor(20, 20, 20) : Qt::white);
  insert->setPalette(prominent);
  buttons->addWidget(back);
  buttons->addStretch(1);
  buttons->addWidget(insert);
  layout_->addLayout(buttons);
  connect(back, &QPushButton::clicked, this, [this] { model_.cancelQuestions(); });
  // Escape anywhere in the form, as "Zurück" would do, without the button's delayed click.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { model_.cancelQuestions(); });
  connect(insert, &QPushButton::clicked, this, [this] { onSubmit_(); });

  connect(bridge(model.questionsChanged(), this), &SignalBridge::changed, this,
          &QuestionForm::rebuild);
  connect(bridge(model.questionSnippetChanged(), this), &SignalBridge::changed, this,
          &QuestionForm::rebuild);
  connect(bridge(model.answersChanged(), this), &SignalBridge::changed, this,
          &QuestionForm::showAnswers);
  rebuild();
}

void QuestionForm::rebuild() {
  heading_->setText(QString::fromStdString(PanelTexts::questionHeading(model_.questionSnippet())));
  std::vector<std::string> shown;
  for (const auto& [question, field] : fields_) {
    shown.push_back(question);
  }
  if (shown == model_.questions()) {
    showAnswers();
    return;
  }
  // The old fields may be running their own key handler right now: they go later.
  fields_.clear();
  if (fieldsBox_ != nullptr) {
    fieldsBox_->hide();
    fieldsBox_->deleteLater();
    fieldsBox_ = nullptr;
  }
  setVisible(!model_.questions().empty());
  if (model_.questions().empty()) {
    return;
  }
  fieldsBox_ = new QWidget(this);
  auto* box = new QVBoxLayout(fieldsBox_);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(14);
  for (const std::string& question : model_.questions()) {
    const QString text = QString::fromStdString(question);
    auto* label = new QLabel(text, fieldsBox_);
    label->setFont(TextStyles::callout(font()));
    QPalette secondary = label->palette();
    secondary.setColor(QPalette::WindowText, TextStyles::secondary(palette()));
    label->setPalette(secondary);
    auto* field = new QLineEdit(fieldsBox_);
    field->setPlaceholderText(text);
    field->setAccessibleName(text);
    label->setBuddy(field);
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this, question](const QString& answer) {
      model_.setAnswer(answer.toStdString(), question);
    });
    connect(field, &QLineEdit::returnPressed, this, [this, question] { advance(question); });
    auto* pair = new QVBoxLayout;
    pair->setSpacing(4);
    pair->addWidget(label);
    pair->addWidget(field);
    box->addLayout(pair);
    fields_.emplace_back(question, field);
  }
  layout_->insertWidget(1, fieldsBox_);
  showAnswers();
  raise();
  fields_.front().second->setFocus();
}

void QuestionForm::showAnswers() {
  for (const auto& [question, field] : fields_) {
    const auto found = model_.answers().find(question);
    const QString answer =
        found == model_.answers().end() ? QString() : QString::fromStdString(found->second);
    if (field->text() != answer) {
      field->setText(answer);
    }
  }
}

void QuestionForm::advance(const std::string& question) {
  const auto& questions = model_.questions();
  const auto found = std::find(questions.begin(), questions.end(), question);
  if (found != questions.end() && found + 1 != questions.end()) {
    const std::string& next = *(found + 1);
    for (const auto& [candidate, field] : fields_) {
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
    model_.cancelQuestions();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void QuestionForm::paintEvent(QPaintEvent* /*event*/) {
  // Covers the list under it completely.
  QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}

}  // namespace textorra
