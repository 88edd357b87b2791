/*
 * Shows a FormFillModel and passes the user's input back to it. Input changes the model, whose
 * signals return through SignalBridge and run the show methods, which read the model again and
 * write the widgets. The constructor runs the make methods before the first show call, because the
 * show methods use the pointers set there. Changed rows refresh nearly everything and ask for the
 * value check, while changed errors refresh the rows and the Fill button. Row views and question
 * fields are replaced only when their set changes, and the Tab chain is then linked anew.
 */
#include "app/forms/FormFillView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/forms/ElidingLabel.h"
#include "app/forms/EntryChoices.h"
#include "app/forms/FormFillRowView.h"
#include "app/forms/FormFillTexts.h"
#include "app/panel/QuestionFields.h"
#include "app/panel/TavoStatusView.h"
#include "app/shell/Brand.h"
#include "app/shell/Ornaments.h"
#include "app/shell/QtText.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

// The question fields take at most this much height; more questions scroll.
constexpr int kMaxQuestionsHeight = 150;

// The card under the rows: the base colour on a light window; on a dark one a shade
// lighter than the window, so that tick boxes, which are drawn in the base colour, stand
// out from it.
QColor cardColour(const QPalette& palette) {
  // Lightness runs from 0 to 255, so 127 still counts as dark. lighter(120) multiplies the
  // brightness by 1.2: a value of 50 becomes 60, but pure black stays black.
  const QColor window = palette.color(QPalette::Window);
  return window.lightness() < 128 ? window.lighter(120) : palette.color(QPalette::Base);
}

// The rows on a rounded card, with a hairline between rows.
class InsetList final : public QWidget {
 public:
  explicit InsetList(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the one-pixel outline on whole pixels, which keeps its straight edges
    // sharp under antialiasing.
    const QRectF card =
        QRectF(rect()).adjusted(kInset + 0.5, kInset + 0.5, -kInset - 0.5, -kInset - 0.5);
    painter.setPen(textStyles::withOpacity(palette().color(QPalette::Mid), 0.6));
    painter.setBrush(cardColour(palette()));
    painter.drawRoundedRect(card, 8, 8);
    // The hairlines lie on whole coordinates; without antialiasing they stay one crisp pixel.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(textStyles::withOpacity(palette().color(QPalette::Mid), 0.5));
    bool first = true;
    for (const QObject* child : children()) {
      const auto* row = qobject_cast<const FormFillRowView*>(child);
      // Rows that showRows() has replaced stay children until their deferred deletion runs. They
      // are hidden by then, and skipping them avoids lines at their old places.
      if (row == nullptr || row->isHidden()) {
        continue;
      }
      if (!first) {
        const int y = row->geometry().top();
        painter.drawLine(row->geometry().left() + 12, y, row->geometry().right() - 12, y);
      }
      first = false;
    }
  }

 public:
  // makeRows() uses the same value for the layout's margins, so the rows end where the card does.
  static constexpr int kInset = 10;
};

}  // namespace

// The entry choices are built from model_, not from the parameter, which has been moved from by
// then. This relies on model_ being declared before choices_.
FormFillView::FormFillView(std::shared_ptr<FormFillModel> model, FormFillModel::Resolver resolve,
                           Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      resolve_(std::move(resolve)),
      callbacks_(std::move(callbacks)),
      choices_(new EntryChoices(model_->snippets(), this)) {
  setObjectName(QStringLiteral("formFillPanel"));
  setAccessibleName(QString::fromUtf8(formFillTexts::windowTitle));
  setPalette(colors::tinted(palette()));
  auto* layout = new QVBoxLayout(this);
  // Room for the border that stands in for the rounded edge a compositor would draw.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(makeHeader());
  layout->addWidget(dividerLine(Qt::Horizontal, this));
  layout->addWidget(makeRows(), 1);
  questionsDivider_ = dividerLine(Qt::Horizontal, this);
  layout->addWidget(questionsDivider_);
  layout->addWidget(makeQuestions());
  layout->addWidget(dividerLine(Qt::Horizontal, this));
  layout->addWidget(makeFooter());

  connect(bridge(model_->rowsChanged(), this), &SignalBridge::changed, this,
          &FormFillView::rowsChanged);
  // This does not go through rowsChanged(): that would ask for the value check again, whose
  // results are what is being shown here.
  connect(bridge(model_->rowErrorsChanged(), this), &SignalBridge::changed, this, [this] {
    showRows();
    showFillButton();
  });
  connect(bridge(model_->tavoStatusChanged(), this), &SignalBridge::changed, this,
          &FormFillView::showHeader);
  connect(bridge(model_->answersChanged(), this), &SignalBridge::changed, this,
          [this] { questionFields_->showAnswers(model_->answers()); });

  // The first display. With no rows and no rebuilt questions, neither showRows() nor
  // showQuestions() orders the tabs, so the last call makes sure the buttons are linked.
  showRows();
  showHeader();
  showQuestions();
  showFillButton();
  orderTabs();
}

FormFillView::~FormFillView() {
  // The rows' choosers read the model's entries: they go while the model is still here.
  delete scroll_;
  // The choices go after the rows, which were built with a reference to them. Left to the base
  // class, both would be deleted as children only after model_ had been released.
  delete choices_;
}

QWidget* FormFillView::makeHeader() {
  auto* header = new QWidget(this);
  auto* layout = new QHBoxLayout(header);
  // No title bar reaches into the window here, so the header keeps its sides' padding at
  // the top as well.
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new ElidingLabel(header);
  title_->setObjectName(QStringLiteral("title"));
  QFont titleFont = textStyles::title3(font());
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  texts->addWidget(title_);
  subtitle_ = new ElidingLabel(header);
  subtitle_->setObjectName(QStringLiteral("subtitle"));
  subtitle_->setFont(textStyles::caption(font()));
  textStyles::makeSecondary(*subtitle_);
  texts->addWidget(subtitle_);
  layout->addLayout(texts, 1);
  status_ = new TavoStatusView(header);
  status_->setObjectName(QStringLiteral("tavoStatus"));
  layout->addWidget(status_);
  return header;
}

QWidget* FormFillView::makeRows() {
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("rows"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* list = new InsetList(scroll_);
  list->setAutoFillBackground(false);
  rowsLayout_ = new QVBoxLayout(list);
  rowsLayout_->setContentsMargins(InsetList::kInset, InsetList::kInset, InsetList::kInset,
                                  InsetList::kInset);
  rowsLayout_->setSpacing(0);
  // The stretch takes the spare height, so a few rows stay at the top. It must remain the last
  // item, because showRows() inserts in front of it.
  rowsLayout_->addStretch(1);
  scroll_->setWidget(list);
  return scroll_;
}

QWidget* FormFillView::makeQuestions() {
  questions_ = new QWidget(this);
  questions_->setObjectName(QStringLiteral("questions"));
  auto* layout = new QVBoxLayout(questions_);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);
  auto* heading = new QLabel(QString::fromUtf8(formFillTexts::questionsHeading), questions_);
  QFont headingFont = textStyles::callout(font());
  headingFont.setWeight(QFont::DemiBold);
  heading->setFont(headingFont);
  layout->addWidget(heading);
  auto* scroll = new QScrollArea(questions_);
  // showQuestions() finds the scroll area by this name; change both together.
  scroll->setObjectName(QStringLiteral("questionScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->viewport()->setAutoFillBackground(false);
  // Each answer reported here goes straight to the model, and the answersChanged connection brings
  // the model's answers back into the fields.
  questionFields_ = new QuestionFields(
      {.labelled = false, .spacing = 8},
      [this](const std::string& question, const std::string& answer) {
        model_->setAnswer(question, answer);
      },
      nullptr, scroll);
  questionFields_->setAutoFillBackground(false);
  scroll->setWidget(questionFields_);
  layout->addWidget(scroll);
  return questions_;
}

QWidget* FormFillView::makeFooter() {
  auto* footer = new QWidget(this);
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);
  auto* note = new QLabel(QString::fromUtf8(formFillTexts::footerNote), footer);
  note->setObjectName(QStringLiteral("note"));
  note->setFont(textStyles::caption(font()));
  note->setWordWrap(true);
  textStyles::makeSecondary(*note);
  layout->addWidget(note, 1);
  cancel_ = new QPushButton(QString::fromUtf8(formFillTexts::cancel), footer);
  cancel_->setObjectName(QStringLiteral("cancel"));
  // A focused button takes Return for itself, as buttons do on this desktop.
  cancel_->setAutoDefault(true);
  connect(cancel_, &QPushButton::clicked, this, [this] { callbacks_.onCancel(); });
  layout->addWidget(cancel_);
  // Created without a text: showFillButton() sets the label and the enabled state.
  fill_ = new QPushButton(footer);
  fill_->setObjectName(QStringLiteral("fill"));
  fill_->setAutoDefault(true);
  fill_->setPalette(colors::prominent(fill_->palette()));
  connect(fill_, &QPushButton::clicked, this, &FormFillView::submit);
  layout->addWidget(fill_);
  return footer;
}

// The order matters: the question list and the fillable count are read after the check has
// returned, so they see whatever it changed in the model by then.
void FormFillView::rowsChanged() {
  showRows();
  showHeader();
  callbacks_.onCheckValues();
  showQuestions();
  showFillButton();
}

// Keeps the existing views when the ids match in number and order, so a mere tick or choice does
// not destroy the widget being used. Any other difference rebuilds all: going from a, b to b, a
// already fails at index 0.
void FormFillView::showRows() {
  const auto& rows = model_->rows();
  bool same = rows.size() == rows_.size();
  for (std::size_t index = 0; same && index < rows.size(); ++index) {
    same = rows_[index]->objectName() == toQString("row:" + rows[index].id());
  }
  if (!same) {
    // The old rows may be running their own signal handlers right now: they go later.
    for (FormFillRowView* row : rows_) {
      row->hide();
      row->deleteLater();
    }
    rows_.clear();
    auto* list = scroll_->widget();
    for (const FormFillRow& row : rows) {
      // The callbacks capture a copy of the id, because a reference into the model's rows could
      // dangle once those change.
      const std::string fieldID = row.id();
      auto* view = new FormFillRowView(
          *choices_,
          [this, fieldID](const std::optional<std::string>& snippetID) {
            model_->choose(snippetID, fieldID);
          },
          [this, fieldID](bool selected) { model_->setSelected(selected, fieldID); }, list);
      view->setObjectName(toQString("row:" + fieldID));
      // The index just before the stretch: with the stretch alone the count is 1 and the row goes
      // to 0; with two rows it is 3 and the next goes to 2.
      rowsLayout_->insertWidget(rowsLayout_->count() - 1, view);
      rows_.push_back(view);
    }
    // New widgets join the end of the focus chain, which would put these rows after the buttons.
    orderTabs();
  }
  // From here rows_ and the model's rows have the same length and order, so one index serves both.
  // A row without an entry in the error map is given nullopt, so a solved error is not passed on
  // again.
  const auto& errors = model_->rowErrors();
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto error = errors.find(rows[index].id());
    rows_[index]->setRow(rows[index], error == errors.end()
                                          ? std::nullopt
                                          : std::optional<std::string>(error->second));
  }
  // The list paints the card and hairlines itself, so it needs its own repaint when rows change.
  scroll_->widget()->update();
}

// The title counts the model's rows, which is why rowsChanged() calls this as well as the status
// signal.
void FormFillView::showHeader() {
  const FormContext& form = model_->form();
  title_->setText(toQString(formFillTexts::title(model_->rows().size(), form.appName)));
  subtitle_->setText(toQString(formFillTexts::subtitle(form, model_->tavoStatus())));
  status_->setStatus(model_->tavoStatus());
}

void FormFillView::showQuestions() {
  const std::vector<std::string> questions = model_->questions(resolve_);
  // The answers are written whether or not the fields were rebuilt; the result decides only about
  // the height and the Tab chain below.
  const bool rebuilt = questionFields_->setQuestions(questions);
  questionFields_->showAnswers(model_->answers());
  questions_->setVisible(!questions.empty());
  questionsDivider_->setVisible(!questions.empty());
  if (rebuilt) {
    auto* scroll = questions_->findChild<QScrollArea*>(QStringLiteral("questionScroll"));
    // Few questions take just the height they need: a hint of 90 gives 90, while 210 gives 150 and
    // scrolls.
    scroll->setFixedHeight(std::min(questionFields_->sizeHint().height(), kMaxQuestionsHeight));
    orderTabs();
  }
}

// With nothing to fill the button reads "0 Felder ausfüllen" and is disabled.
void FormFillView::showFillButton() {
  const std::size_t fillable = model_->fillableCount();
  fill_->setText(toQString(formFillTexts::fillButton(fillable)));
  fill_->setEnabled(fillable > 0);
}

// Links each row's tick box and chooser, then the question fields, then Cancel and Fill.
// setTabOrder() places its second widget right after its first, so the pairs must run from front
// to back: A, B, C is linked as A–B, then B–C.
void FormFillView::orderTabs() {
  std::vector<QWidget*> chain;
  for (FormFillRowView* row : rows_) {
    chain.push_back(row->tick());
    chain.push_back(row->chooser());
  }
  for (const auto& [question, field] : questionFields_->fields()) {
    chain.push_back(field);
  }
  chain.push_back(cancel_);
  chain.push_back(fill_);
  for (std::size_t index = 1; index < chain.size(); ++index) {
    QWidget::setTabOrder(chain[index - 1], chain[index]);
  }
}

void FormFillView::submit() {
  // Return does nothing while no row can be filled, as the disabled button does.
  if (model_->fillableCount() > 0) {
    callbacks_.onSubmit();
  }
}

void FormFillView::keyPressEvent(QKeyEvent* event) {
  // Enter on the number pad carries the keypad modifier; without removing it that key would not
  // fill. Return with Ctrl, Shift or Alt is left to the base class.
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        submit();
        return;
      case Qt::Key_Escape:
        callbacks_.onCancel();
        return;
      default:
        break;
    }
  }
  QWidget::keyPressEvent(event);
}

void FormFillView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::Mid));
  // A one-pixel pen draws one pixel beyond the rectangle's width and height. At 400 × 300 the
  // rectangle is therefore 399 × 299, which keeps the right and bottom edges inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FormFillView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Keys reach the view only through a focused child: start on the first row's chooser.
  const QWidget* focused = QApplication::focusWidget();
  // A focus already inside the view is kept, so showing it again does not move the user to another
  // field.
  if (focused == nullptr || !isAncestorOf(focused)) {
    if (!rows_.empty()) {
      rows_.front()->chooser()->setFocus();
    } else {
      // Without rows Cancel takes the focus, so that Escape and Return still arrive here or at the
      // button.
      cancel_->setFocus();
    }
  }
}

}  // namespace textorra::app
