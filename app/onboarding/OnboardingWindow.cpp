/*
 * Builds the onboarding window once and then keeps it in step with OnboardingFlow, which holds the
 * current step and the marks. The sidebar rows and the back and next buttons only call the flow;
 * its stepChanged comes back through a bridge to showStep(), which replaces the page, mends the
 * tab order and ends in refresh(). Changes of permissions, consent or key go straight to
 * refresh(), which updates the widgets in place. Showing and hiding the window are passed on to
 * the flow. Sidebar, scroll area and footer have to exist before the first showStep(), since it
 * touches all three.
 */
#include "app/onboarding/OnboardingWindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <utility>

#include "app/onboarding/OnboardingLook.h"
#include "app/onboarding/OnboardingTexts.h"
#include "app/shell/Brand.h"
#include "app/shell/CloseKeys.h"
#include "app/shell/FocusInView.h"
#include "app/shell/Ornaments.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace Texts = onboardingTexts;

namespace {

QString qtext(std::string_view value) {
  // The length is passed along because a string_view need not end in a null byte.
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

std::string_view titleOf(OnboardingStep step) {
  switch (step) {
    case OnboardingStep::accessibility:
      return Texts::accessibilityTitle;
    case OnboardingStep::tavo:
      return Texts::tavoTitle;
    case OnboardingStep::browser:
      return Texts::browserTitle;
    case OnboardingStep::start:
      return Texts::startTitle;
  }
  // Reached only by a value outside the four enumerators; the row would then have an empty title.
  return {};
}

bool isOptional(OnboardingStep step) {
  return step == OnboardingStep::tavo || step == OnboardingStep::browser;
}

// The enumerator's number is the row's place in rows_, which has four places, so the numbers must
// stay within 0 to 3.
std::size_t indexOf(OnboardingStep step) {
  return static_cast<std::size_t>(step);
}

}  // namespace

// A sidebar row: the step's mark, its title and, for optional steps, "optional" below.
// Plain, without a bezel; the keyboard focus shows as the style's focus frame.
class OnboardingStepRow final : public QAbstractButton {
 public:
  OnboardingStepRow(OnboardingStep step, QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setText(qtext(titleOf(step)));
    setAccessibleName(text());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    mark_ = new QLabel(this);
    layout->addWidget(mark_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_ = new QLabel(text(), this);
    // Larger desktop fonts wrap a long title rather than cut it.
    title_->setWordWrap(true);
    texts->addWidget(title_);
    if (isOptional(step)) {
      auto* second = new QLabel(qtext(Texts::optional), this);
      onboardingLook::makeSecondary(*second, textStyles::caption(font()));
      texts->addWidget(second);
      setAccessibleDescription(second->text());
    }
    layout->addLayout(texts, 1);
    // The labels cover most of the button. Letting the mouse through them makes a click on the
    // mark or the text press the row. This runs last so that it finds every label made above, the
    // optional one included.
    for (QLabel* label : findChildren<QLabel*>()) {
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
  }

  // The mark and the weight of the title are independent: the icon follows `mark`, the weight
  // follows isCurrent_. setCurrent() therefore has to run first, or the title keeps the weight of
  // the previous state.
  void showMark(OnboardingFlow::Mark mark) {
    using Mark = OnboardingFlow::Mark;
    QIcon icon;
    switch (mark) {
      case Mark::done:
        icon = onboardingLook::checkmarkCircle(onboardingLook::success(palette()));
        break;
      case Mark::current:
        icon = onboardingLook::currentCircle(colors::brand(palette()));
        break;
      case Mark::open:
        icon = onboardingLook::openCircle(textStyles::secondary(palette()));
        break;
    }
    mark_->setPixmap(icon.pixmap(16, 16));
    QFont font = title_->font();
    font.setWeight(isCurrent_ ? QFont::DemiBold : QFont::Normal);
    title_->setFont(font);
    // A pixmap cannot be asked which mark it shows, so the mark is also kept as a number on the
    // label.
    mark_->setProperty("mark", static_cast<int>(mark));
  }

  // Changes nothing on screen by itself; the next showMark() applies it.
  void setCurrent(bool current) { isCurrent_ = current; }

 protected:
  // The labels are child widgets and paint themselves, so only the focus frame is left to draw
  // here.
  void paintEvent(QPaintEvent* /*event*/) override {
    if (!hasFocus()) {
      return;
    }
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }

 private:
  QLabel* mark_;
  QLabel* title_;
  bool isCurrent_ = false;
};

// flow_ is built from services_, not from the parameter, which has been moved from by then.
// Members are initialised in the order the class declares them, so services_ must stay declared
// before flow_.
OnboardingWindow::OnboardingWindow(OnboardingServices services, OnboardingViews views,
                                   QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      views_(std::move(views)),
      flow_(services_.settings, services_.permissions, services_.apiKey, services_.scheduler,
            services_.actions) {
  setWindowTitle(qtext(Texts::windowTitle));
  setFixedSize(kWidth, kHeight);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeSidebar());
  layout->addWidget(dividerLine(Qt::Vertical, this));

  auto* pane = new QVBoxLayout;
  pane->setSpacing(0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wheel and the scroll bar move it; Tab goes to the step's controls instead.
  scroll_->setFocusPolicy(Qt::NoFocus);
  keepFocusInView(*scroll_);
  pane->addWidget(scroll_, 1);
  pane->addWidget(dividerLine(Qt::Horizontal, this));
  pane->addWidget(makeFooter());
  layout->addLayout(pane, 1);

  // These four sources can change marks, the button title or the page's contents but not which
  // page is shown, so refresh() is enough. Only stepChanged below rebuilds the page.
  connect(bridge(services_.permissions.accessibilityGrantedChanged(), this), &SignalBridge::changed,
          this, &OnboardingWindow::refresh);
  connect(bridge(services_.permissions.browserStatusChanged(), this), &SignalBridge::changed, this,
          &OnboardingWindow::refresh);
  connect(bridge(services_.settings.tavoConsentDate.changed, this), &SignalBridge::changed, this,
          &OnboardingWindow::refresh);
  connect(bridge(services_.apiKey.changed, this), &SignalBridge::changed, this,
          &OnboardingWindow::refresh);
  connect(bridge(flow_.stepChanged, this), &SignalBridge::changed, this,
          &OnboardingWindow::showStep);
  // No page exists yet at this first call: takeWidget() returns null, and deleting null does
  // nothing.
  showStep();
}

OnboardingWindow::~OnboardingWindow() = default;

QWidget* OnboardingWindow::makeSidebar() {
  auto* sidebar = new QWidget(this);
  sidebar->setFixedWidth(210);
  QPalette palette = sidebar->palette();
  palette.setColor(QPalette::Window, onboardingLook::sidebarBackground(palette));
  sidebar->setPalette(palette);
  sidebar->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(sidebar);
  // Narrower at the sides than at the top, so the titles fit the desktop's wider fonts.
  layout->setContentsMargins(20, 24, 20, 24);
  layout->setSpacing(18);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* mark = new QLabel(sidebar);
  mark->setPixmap(QPixmap::fromImage(
      brandMark::image(brandMark::menuBarSize, colors::brand(sidebar->palette()))));
  mark->setAccessibleName(QString::fromUtf8(brandMark::accessibleName));
  header->addWidget(mark, 0, Qt::AlignVCenter);
  auto* name = new QLabel(qtext(Texts::brand), sidebar);
  name->setFont(onboardingLook::headline(font()));
  header->addWidget(name, 1, Qt::AlignVCenter);
  layout->addLayout(header);
  layout->addSpacing(8);

  for (const OnboardingStep step : kOnboardingSteps) {
    auto* row = new OnboardingStepRow(step, sidebar);
    row->setObjectName(QStringLiteral("step-%1").arg(static_cast<qint64>(step)));
    // The click does not switch the page itself; that happens when the flow announces stepChanged.
    connect(row, &QAbstractButton::clicked, this, [this, step] { flow_.select(step); });
    rows_[indexOf(step)] = row;
    layout->addWidget(row);
  }
  // Takes up the spare height, which keeps the rows at the top and the tray hint at the bottom.
  layout->addStretch(1);

  noTrayRow_ = new QWidget(sidebar);
  auto* noTray = new QHBoxLayout(noTrayRow_);
  noTray->setContentsMargins(0, 0, 0, 0);
  noTray->setSpacing(6);
  auto* info = new QLabel(noTrayRow_);
  info->setPixmap(onboardingLook::information(textStyles::secondary(palette)).pixmap(14, 14));
  noTray->addWidget(info, 0, Qt::AlignTop);
  noTrayHint_ = new QLabel(qtext(Texts::noTrayHint), noTrayRow_);
  noTrayHint_->setObjectName(QStringLiteral("noTrayHint"));
  noTrayHint_->setWordWrap(true);
  onboardingLook::makeSecondary(*noTrayHint_, textStyles::callout(font()));
  noTray->addWidget(noTrayHint_, 1);
  // Stays hidden until showEvent() has asked whether there is a tray.
  noTrayRow_->hide();
  layout->addWidget(noTrayRow_);
  return sidebar;
}

QWidget* OnboardingWindow::makeFooter() {
  auto* footer = new QWidget(this);
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(16, 16, 16, 16);
  back_ = new QPushButton(qtext(Texts::back), footer);
  back_->setObjectName(QStringLiteral("backButton"));
  connect(back_, &QPushButton::clicked, this, [this] { flow_.back(); });
  layout->addWidget(back_);
  layout->addStretch(1);
  edit_ = new QPushButton(qtext(Texts::editEntries), footer);
  edit_->setObjectName(QStringLiteral("editEntriesButton"));
  connect(edit_, &QPushButton::clicked, this, [this] {
    // The function may be empty, and calling an empty std::function throws.
    if (services_.showEditor) {
      services_.showEditor();
    }
  });
  layout->addWidget(edit_);
  // Made without a text, because the title depends on the step; refresh() sets it.
  next_ = new QPushButton(footer);
  next_->setObjectName(QStringLiteral("nextButton"));
  onboardingLook::makeProminent(*next_);
  connect(next_, &QPushButton::clicked, this, [this] { flow_.next(); });
  layout->addWidget(next_);
  done_ = new QPushButton(qtext(Texts::done), footer);
  done_->setObjectName(QStringLiteral("doneButton"));
  onboardingLook::makeProminent(*done_);
  connect(done_, &QPushButton::clicked, this, [this] {
    // finish() comes first because close() hides the window, and hideEvent() then reports
    // disappeared() to the flow.
    flow_.finish();
    close();
  });
  layout->addWidget(done_);
  return footer;
}

void OnboardingWindow::showStep() {
  // Where the keyboard is has to be read before the old page is deleted; afterwards the focused
  // control may be gone and the question can no longer be answered.
  QWidget* const focused = focusWidget();
  const bool focusOnPage = focused != nullptr && scroll_->widget() != nullptr &&
                           scroll_->widget()->isAncestorOf(focused);
  // The content is replaced from outside it (sidebar, footer, showing), never from one of
  // its own handlers, so it can go at once.
  delete scroll_->takeWidget();
  // Until one of these cases assigns content_, it still describes the deleted page, so refresh()
  // must not run before this switch is through.
  switch (flow_.step()) {
    case OnboardingStep::accessibility:
      content_ = makeAccessibilityStep(flow_);
      break;
    case OnboardingStep::tavo:
      // The guarded pointer turns a call that arrives after the window is gone into nothing. The
      // flow hears of the change first, so that refresh() reads marks that already take it into
      // account.
      content_ = makeTavoStep(flow_, views_, [self = QPointer<OnboardingWindow>(this)] {
        if (self) {
          self->flow_.assistantChanged();
          self->refresh();
        }
      });
      break;
    case OnboardingStep::browser:
      content_ = makeBrowserStep(services_.browsers, views_);
      break;
    case OnboardingStep::start:
      // Without a hasGroup function the group counts as absent.
      content_ = makeStartStep(
          views_, services_.hasGroup && services_.hasGroup(onboardingTexts::examplesGroup));
      break;
  }
  content_.widget->setObjectName(QStringLiteral("stepContent"));
  // Carries the margin of 28 around the page. The scroll area owns it and it owns the page, so
  // deleting the widget taken from the scroll area removes both.
  auto* inset = new QWidget;
  auto* insetLayout = new QVBoxLayout(inset);
  insetLayout->setContentsMargins(28, 28, 28, 28);
  insetLayout->addWidget(content_.widget);
  scroll_->setWidget(inset);
  // Needs the new page inside the scroll area, since it walks the focus chain from there.
  placeFooterLastInTabOrder();
  refresh();
  // Return or the footer changed the step while the keyboard was in the sidebar: the ring
  // moves to the step on screen instead of marking the one left, where Space would go back.
  if (std::find(rows_.begin(), rows_.end(), focusWidget()) != rows_.end()) {
    rows_[indexOf(flow_.step())]->setFocus(Qt::OtherFocusReason);
  } else if (focusOnPage) {
    // Return went on from a control of the page left behind: the keyboard goes to the
    // forward button rather than to the next control in line, "Zurück".
    (flow_.step() == OnboardingStep::start ? done_ : next_)->setFocus(Qt::OtherFocusReason);
  }
}

void OnboardingWindow::placeFooterLastInTabOrder() {
  // A step's controls are made after the footer, so Tab would reach them last; the order
  // follows the screen: sidebar, page, footer.
  QWidget* last = nullptr;
  // The focus chain is a ring. The walk starts at the page and stops at the first widget outside
  // it, or back at the start. With a label and two buttons A and B made in that order, `last` ends
  // on B, and the footer is chained on behind it.
  for (QWidget* widget = scroll_->widget()->nextInFocusChain(); widget != scroll_->widget();
       widget = widget->nextInFocusChain()) {
    if (!scroll_->widget()->isAncestorOf(widget)) {
      break;
    }
    // A test of the bit rather than for equality, so that Qt::StrongFocus, which contains
    // Qt::TabFocus, counts as well.
    if (widget->focusPolicy() & Qt::TabFocus) {
      last = widget;
    }
  }
  // A page without a control for Tab leaves `last` null; the footer then follows the last sidebar
  // row.
  QWidget* previous = last != nullptr ? last : static_cast<QWidget*>(rows_.back());
  for (QWidget* button : {static_cast<QWidget*>(back_), static_cast<QWidget*>(edit_),
                          static_cast<QWidget*>(next_), static_cast<QWidget*>(done_)}) {
    // setTabOrder() puts the second widget right after the first, so each button becomes the
    // anchor for the next. Hidden buttons are chained too, as Tab skips them while they are
    // hidden.
    QWidget::setTabOrder(previous, button);
    previous = button;
  }
}

// Derives everything from the flow's present state, so it may run at any time and repeatedly once
// a page exists.
void OnboardingWindow::refresh() {
  const OnboardingStep current = flow_.step();
  for (const OnboardingStep step : kOnboardingSteps) {
    auto* row = rows_[indexOf(step)];
    // Before showMark(), which reads the value for the weight of the title.
    row->setCurrent(step == current);
    row->showMark(flow_.mark(step));
  }
  // On the last step edit and done stand in for next; on the other three only next is shown, with
  // back beside it from the second step on.
  const bool last = current == OnboardingStep::start;
  back_->setVisible(current != OnboardingStep::accessibility);
  edit_->setVisible(last);
  done_->setVisible(last);
  next_->setVisible(!last);
  next_->setText(qtext(flow_.nextTitle()));
  // A page may come without a refresh function.
  if (content_.refresh) {
    content_.refresh();
  }
}

void OnboardingWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored. The window was not opened anew then, so the flow is not told that it appeared.
  if (event->spontaneous()) {
    return;
  }
  // Asked at each showing, as the answer can change in between. Without a hasTray function the
  // hint stays hidden.
  noTrayRow_->setVisible(services_.hasTray && !services_.hasTray());
  flow_.appeared();
}

void OnboardingWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising is spontaneous and must not count as closing, which would complete onboarding.
  if (!event->spontaneous()) {
    flow_.disappeared();
  }
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The same choice as in showStep(): the one prominent button that refresh() leaves visible.
    // click() does nothing while the button is disabled.
    QPushButton* prominent = flow_.step() == OnboardingStep::start ? done_ : next_;
    prominent->click();
    return;
  }
  // Closed like the other windows.
  if (closesWindow(*event)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace textorra::app
