#include "app/panel/PanelView.h"

#include <QAccessible>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/panel/FillFormChip.h"
#include "app/panel/PanelHeight.h"
#include "app/panel/PanelIcons.h"
#include "app/panel/PanelRows.h"
#include "app/panel/PanelTexts.h"
#include "app/panel/QuestionForm.h"
#include "app/panel/SnippetRowDelegate.h"
#include "app/panel/TavoStatusView.h"
#include "app/shell/Brand.h"
#include "app/shell/Ornaments.h"
#include "app/shell/QtText.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

constexpr int kSymbolSize = 16;

QLabel* symbol(const QIcon& icon, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(icon.pixmap(kSymbolSize, kSymbolSize));
  return label;
}

}  // namespace

PanelView::PanelView(PanelModel& model, PanelPermissions& permissions, Callbacks callbacks,
                     QWidget* parent)
    : QWidget(parent), model_(model), permissions_(permissions), callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("pickerPanel"));
  setAccessibleName(QStringLiteral("Snippet-Auswahl"));
  auto* layout = new QVBoxLayout(this);
  // Room for the border that stands in for the rounded edge a compositor would draw.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(makeSearchRow());
  layout->addWidget(dividerLine(Qt::Horizontal, this));

  stack_ = new QStackedWidget(this);
  rows_ = new PanelRows(model_, this);
  // 4 points above the first row and below the last, as the preferred height counts them.
  auto* listBox = new QWidget(stack_);
  auto* listLayout = new QVBoxLayout(listBox);
  listLayout->setContentsMargins(0, 4, 0, 4);
  list_ = new QListView(listBox);
  list_->setObjectName(QStringLiteral("rows"));
  listLayout->addWidget(list_);
  list_->setModel(rows_);
  list_->setItemDelegate(new SnippetRowDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::NoFocus);
  // The view's selection only mirrors the highlight (showHighlight); a click chooses its
  // row without selecting it first.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // The list scrolls only when the highlight moves, not when the rows are replaced.
  list_->setAutoScroll(false);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAccessibleName(QStringLiteral("Einträge"));
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    const auto& items = model_.items();
    if (index.isValid() && static_cast<std::size_t>(index.row()) < items.size()) {
      callbacks_.onChoose(items[static_cast<std::size_t>(index.row())].snippet());
    }
  });
  // A press on a row makes it the view's current row; the highlight stays where it was.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { showHighlight(); });
  stack_->addWidget(listBox);
  stack_->addWidget(makeEmptyState());
  layout->addWidget(stack_, 1);

  accessibilityDivider_ = dividerLine(Qt::Horizontal, this);
  layout->addWidget(accessibilityDivider_);
  layout->addWidget(makeAccessibilityBar());

  questionForm_ = new QuestionForm(
      model_, [this] { callbacks_.onSubmitAnswers(); }, this);
  questionForm_->setGeometry(rect().adjusted(1, 1, -1, -1));
  makeShortcuts();

  connect(bridge(model_.queryChanged(), this), &SignalBridge::changed, this, [this] {
    showQuery();
    showEmptyStateTexts();
  });
  connect(bridge(model_.itemsChanged(), this), &SignalBridge::changed, this,
          &PanelView::showRowsOrEmptyState);
  connect(bridge(model_.selectedIndexChanged(), this), &SignalBridge::changed, this,
          &PanelView::selectionChanged);
  connect(bridge(model_.tavoStatusChanged(), this), &SignalBridge::changed, this,
          [this] { status_->setStatus(model_.tavoStatus()); });
  connect(bridge(model_.canFillFormChanged(), this), &SignalBridge::changed, this,
          &PanelView::showFormHint);
  connect(bridge(model_.questionsChanged(), this), &SignalBridge::changed, this,
          &PanelView::questionsChanged);
  connect(bridge(model_.sessionIDChanged(), this), &SignalBridge::changed, this,
          &PanelView::refocusSearchLater);
  connect(bridge(permissions_.accessibilityGrantedChanged(), this), &SignalBridge::changed, this,
          &PanelView::showAccessibilityBar);

  questionsPending_ = !model_.questions().empty();
  status_->setStatus(model_.tavoStatus());
  showQuery();
  showRowsOrEmptyState();
  showFormHint();
  showAccessibilityBar();
  questionForm_->setVisible(questionsPending_);
  // The first value is the one reported when the view comes on screen, not a change.
  reportedHeight_ = preferredHeight();
}

PanelView::~PanelView() = default;

QWidget* PanelView::makeSearchRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);
  layout->addWidget(symbol(panelIcons::search(textStyles::secondary(palette())), row));
  search_ = new QLineEdit(row);
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(QString::fromUtf8(panelTexts::searchPlaceholder));
  search_->setAccessibleName(QString::fromUtf8(panelTexts::searchPlaceholder));
  search_->setFont(textStyles::title3(font()));
  search_->setFrame(false);
  QPalette plain = search_->palette();
  plain.setColor(QPalette::Base, Qt::transparent);
  search_->setPalette(plain);
  search_->installEventFilter(this);
  connect(search_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.setQuery(text.toStdString()); });
  layout->addWidget(search_, 1);
  chip_ = new FillFormChip(row);
  chip_->setObjectName(QStringLiteral("fillFormChip"));
  chip_->setVisible(false);
  chipOpacity_ = new QGraphicsOpacityEffect(chip_);
  chipOpacity_->setOpacity(0);
  chip_->setGraphicsEffect(chipOpacity_);
  chipFade_ = new QPropertyAnimation(chipOpacity_, "opacity", this);
  chipFade_->setDuration(150);
  chipFade_->setEasingCurve(QEasingCurve::OutCubic);
  connect(chipFade_, &QPropertyAnimation::finished, this, [this] {
    if (!chipOffered_) {
      chip_->setVisible(false);
    }
  });
  connect(chip_, &FillFormChip::clicked, this, [this] { callbacks_.onFillForm(); });
  layout->addWidget(chip_);
  // The status sits in a slot of its own, as large as any symbol it shows: its changes,
  // the first of which comes right after the picker shows, then need no new layout of the
  // window while a key pressed at once waits. An open picker always shows a status, so the
  // slot is never empty on screen.
  auto* statusSlot = new QWidget(row);
  statusSlot->setFixedSize(TavoStatusView::largestSize());
  status_ = new TavoStatusView(statusSlot);
  status_->setObjectName(QStringLiteral("tavoStatus"));
  status_->setGeometry(statusSlot->rect());
  layout->addWidget(statusSlot);
  return row;
}

QWidget* PanelView::makeEmptyState() {
  auto* box = new QWidget(stack_);
  auto* layout = new QVBoxLayout(box);
  layout->setSpacing(10);
  layout->addStretch(1);
  emptyMessage_ = new QLabel(box);
  emptyMessage_->setObjectName(QStringLiteral("emptyMessage"));
  emptyMessage_->setAlignment(Qt::AlignCenter);
  emptyMessage_->setWordWrap(true);
  textStyles::makeSecondary(*emptyMessage_);
  layout->addWidget(emptyMessage_);
  emptyButton_ = new QPushButton(box);
  emptyButton_->setObjectName(QStringLiteral("emptyButton"));
  emptyButton_->setAutoDefault(false);
  emptyButton_->setFocusPolicy(Qt::TabFocus);
  connect(emptyButton_, &QPushButton::clicked, this,
          [this] { callbacks_.onCreate(panelTexts::emptyState(model_.query()).newTitle); });
  layout->addWidget(emptyButton_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return box;
}

QWidget* PanelView::makeAccessibilityBar() {
  accessibilityBar_ = new QWidget(this);
  accessibilityBar_->setObjectName(QStringLiteral("accessibilityBar"));
  accessibilityBar_->setFixedHeight(kAccessibilityBarHeight);
  accessibilityBar_->setFont(textStyles::caption(font()));
  auto* layout = new QHBoxLayout(accessibilityBar_);
  layout->setContentsMargins(12, 0, 12, 0);
  layout->setSpacing(8);
  layout->addWidget(
      symbol(panelIcons::warning(textStyles::secondary(palette())), accessibilityBar_));
  auto* text = new QLabel(QString::fromUtf8(panelTexts::accessibilityWarning), accessibilityBar_);
  textStyles::makeSecondary(*text);
  layout->addWidget(text, 1);
  auto* allow =
      new QPushButton(QString::fromUtf8(panelTexts::allowAccessibility), accessibilityBar_);
  allow->setObjectName(QStringLiteral("allowAccessibility"));
  allow->setAutoDefault(false);
  allow->setFocusPolicy(Qt::TabFocus);
  connect(allow, &QPushButton::clicked, this, [this] { permissions_.requestAccessibility(); });
  layout->addWidget(allow);
  return accessibilityBar_;
}

void PanelView::makeShortcuts() {
  const auto shortcut = [this](const QKeySequence& keys) {
    auto* result = new QShortcut(keys, this);
    result->setContext(Qt::WidgetWithChildrenShortcut);
    return result;
  };
  fillFormShortcut_ = shortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  connect(fillFormShortcut_, &QShortcut::activated, this, [this] { callbacks_.onFillForm(); });
  for (int number = 1; number <= 9; ++number) {
    auto* numberShortcut = shortcut(QKeySequence(Qt::CTRL | (Qt::Key_0 + number)));
    connect(numberShortcut, &QShortcut::activated, this, [this, number] {
      if (const auto snippet = model_.snippet(number)) {
        callbacks_.onChoose(*snippet);
      }
    });
    numberShortcuts_.push_back(numberShortcut);
  }
  createShortcut_ = shortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  connect(createShortcut_, &QShortcut::activated, this,
          [this] { callbacks_.onCreate(panelTexts::emptyState(model_.query()).newTitle); });
}

double PanelView::preferredHeight() const {
  return preferredPanelHeight(!model_.questions().empty(), permissions_.accessibilityGranted(),
                              model_.items().size());
}

bool PanelView::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) &&
      (watched == list_ || watched == list_->viewport()) && rowsLookTheSameInactive()) {
    // The list repaints all its rows when the window takes or loses the keyboard; with one
    // set of colours for both that changes nothing, and a Return pressed the moment the
    // picker takes the keyboard would wait behind it.
    return true;
  }
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // With modifiers held the key is a shortcut's, not the search field's.
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && handleSearchKey(key->key())) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool PanelView::handleSearchKey(int key) {
  switch (key) {
    case Qt::Key_Up:
      moveHighlight(-1);
      return true;
    case Qt::Key_Down:
      moveHighlight(1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      chooseSelected();
      return true;
    case Qt::Key_Escape:
      callbacks_.onCancel();
      return true;
    default:
      return false;
  }
}

bool PanelView::rowsLookTheSameInactive() const {
  return list_->palette().isEqual(QPalette::Active, QPalette::Inactive);
}

void PanelView::moveHighlight(std::int64_t step) {
  const auto before = model_.selectedIndex();
  model_.moveSelection(step);
  const QModelIndex current = list_->currentIndex();
  if (model_.selectedIndex() == before || !current.isValid()) {
    return;
  }
  // The search field keeps the keyboard, so the list never tells accessibility of a focus
  // change itself: the row the arrow reached is announced as the focused one.
  QAccessibleEvent event(list_, QAccessible::Focus);
  event.setChild(current.row());
  QAccessible::updateAccessibility(&event);
}

void PanelView::chooseSelected() {
  if (const auto snippet = model_.selectedSnippet()) {
    callbacks_.onChoose(*snippet);
  }
}

void PanelView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!questionsPending_) {
    search_->setFocus();
  }
  reportedHeight_ = preferredHeight();
  callbacks_.onPreferredHeight(*reportedHeight_);
}

void PanelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  questionForm_->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void PanelView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PanelView::showQuery() {
  const QString query = toQString(model_.query());
  if (search_->text() != query) {
    search_->setText(query);
  }
}

void PanelView::showRowsOrEmptyState() {
  const bool empty = model_.items().empty();
  stack_->setCurrentIndex(empty ? 1 : 0);
  createShortcut_->setEnabled(empty);
  showHighlight();
  showEmptyStateTexts();
  reportHeightIfChanged();
}

void PanelView::showEmptyStateTexts() {
  const auto texts = panelTexts::emptyState(model_.query());
  emptyMessage_->setText(toQString(texts.message));
  emptyButton_->setText(toQString(texts.button));
}

void PanelView::showFormHint() {
  const bool offered = model_.canFillForm() && !questionsPending_;
  fillFormShortcut_->setEnabled(offered);
  chip_->setEnabled(offered);
  if (offered == chipOffered_) {
    return;
  }
  chipOffered_ = offered;
  chipFade_->stop();
  if (!isVisible()) {
    chipOpacity_->setOpacity(offered ? 1 : 0);
    chip_->setVisible(offered);
    return;
  }
  // Fades in and out with an ease-out curve; a fade-out hides the chip when it ends.
  chip_->setVisible(true);
  chipFade_->setStartValue(chipOpacity_->opacity());
  chipFade_->setEndValue(offered ? 1.0 : 0.0);
  chipFade_->start();
}

void PanelView::showAccessibilityBar() {
  const bool missing = !permissions_.accessibilityGranted();
  accessibilityDivider_->setVisible(missing);
  accessibilityBar_->setVisible(missing);
  reportHeightIfChanged();
}

void PanelView::questionsChanged() {
  const bool pending = !model_.questions().empty();
  const bool ended = questionsPending_ && !pending;
  questionsPending_ = pending;
  for (auto* shortcut : numberShortcuts_) {
    shortcut->setEnabled(!pending);
  }
  showFormHint();
  if (pending) {
    questionForm_->setGeometry(rect().adjusted(1, 1, -1, -1));
  }
  if (ended) {
    refocusSearchLater();
  }
  reportHeightIfChanged();
}

void PanelView::selectionChanged() {
  showHighlight();
  const QModelIndex current = list_->currentIndex();
  if (current.isValid()) {
    list_->scrollTo(current, QAbstractItemView::EnsureVisible);
  }
}

void PanelView::showHighlight() {
  const auto& selected = model_.selectedIndex();
  const QModelIndex highlighted = selected && *selected >= 0 && *selected < rows_->rowCount()
                                      ? rows_->index(static_cast<int>(*selected))
                                      : QModelIndex();
  // The highlighted row is the view's current and only selected row, which is what
  // accessibility reports as the list's selected and focused child.
  QItemSelectionModel* selection = list_->selectionModel();
  if (selection->currentIndex() != highlighted) {
    selection->setCurrentIndex(highlighted, QItemSelectionModel::NoUpdate);
  }
  if (!highlighted.isValid()) {
    selection->clearSelection();
  } else if (selection->selectedIndexes() != QModelIndexList{highlighted}) {
    selection->select(highlighted, QItemSelectionModel::ClearAndSelect);
  }
}

void PanelView::refocusSearchLater() {
  search_->clearFocus();
  // After the current update, like a focus change made in the next turn of the loop; each
  // change posts its own step.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!questionsPending_) {
          search_->setFocus();
        }
      },
      Qt::QueuedConnection);
}

void PanelView::reportHeightIfChanged() {
  const double height = preferredHeight();
  // A hidden view reports its height when it comes on screen again.
  if (isVisible() && reportedHeight_ != height) {
    reportedHeight_ = height;
    callbacks_.onPreferredHeight(height);
  }
}

}  // namespace textorra::app
