/*
 * Builds the widgets of the four onboarding steps and returns each page with a refresh callback.
 * Every maker starts from stepPage, adds its own blocks or a FormBox below the explanation and
 * closes with a stretch that keeps the content at the top. Clicks go to the flow, and state comes
 * back when the caller runs refresh, which shows or hides blocks built beforehand. The pages have
 * no parent, so the caller must take them over. The callbacks of the first two steps hold the flow
 * by reference and widgets by pointer, so they must not run once either is gone.
 */
#include "app/onboarding/OnboardingSteps.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <string_view>
#include <utility>

#include "app/insert/FocusedOwnField.h"
#include "app/onboarding/OnboardingLook.h"
#include "app/onboarding/OnboardingTexts.h"
#include "app/shell/Brand.h"
#include "app/shell/Contrast.h"
#include "app/shell/LinkLabel.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

namespace Texts = onboardingTexts;

// Passes the length because a string_view need not end in a null byte, and decodes UTF-8 because
// the texts hold umlauts, arrows and typographic quotes.
QString qtext(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Without word wrap a label asks for the width of its longest line, and the long explanations
// would stretch the window.
QLabel* wrapping(const QString& content, QWidget* parent) {
  auto* label = new QLabel(content, parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* secondary(const QString& content, const QFont& font, QWidget* parent) {
  auto* label = wrapping(content, parent);
  onboardingLook::makeSecondary(*label, font);
  return label;
}

// The page of a step: its heading and explanation, then what `layout` gets.
struct StepPage {
  // Has no parent yet; the widgets created under it are deleted with it.
  QWidget* widget;
  // Owned by `widget`. Heading and explanation are already in it, so whatever a maker adds comes
  // below them.
  QVBoxLayout* layout;
};

// `spacing` separates the heading, the explanation and the blocks a maker adds later, so it sets
// the rhythm of the whole page.
StepPage stepPage(std::string_view heading, const QString& explanation, int spacing) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  auto* title = new QLabel(qtext(heading), page);
  title->setFont(onboardingLook::title2(page->font()));
  title->setWordWrap(true);
  title->setAccessibleName(title->text());
  layout->addWidget(title);
  layout->addWidget(secondary(explanation, page->font(), page));
  return {page, layout};
}

// The green "Erlaubt" with its checkmark.
QWidget* grantedLabel(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Read once and used for both symbol and text, so the two match.
  const QColor green = onboardingLook::success(row->palette());
  auto* icon = new QLabel(row);
  icon->setPixmap(onboardingLook::checkmarkCircle(green).pixmap(16, 16));
  layout->addWidget(icon);
  auto* label = new QLabel(qtext(Texts::granted), row);
  textStyles::setTextColor(*label, green);
  layout->addWidget(label);
  layout->addStretch();
  return row;
}

// makeProminent gives the filled look but also makes the button the default, which is undone
// before returning.
QPushButton* prominentButton(std::string_view title, QWidget* parent) {
  auto* button = new QPushButton(qtext(title), parent);
  onboardingLook::makeProminent(*button);
  // Only the footer's button answers Return.
  button->setDefault(false);
  return button;
}

// A grouped form at least `height` high. It grows with what it holds rather than scrolling
// on its own: the step's page is the one scroll area.
class FormBox final : public QFrame {
 public:
  // The frame holds a single inner widget, and the rows go into that widget's layout. Create a row
  // with rows() as its parent, pass it to add() in display order, then call finish() once.
  FormBox(int height, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::Base);
    // The background role only names the colour; without the fill the frame would not paint it.
    setAutoFillBackground(true);
    setMinimumHeight(height);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    rows_ = new QWidget(this);
    rows_->setBackgroundRole(QPalette::Base);
    layout_ = new QVBoxLayout(rows_);
    layout_->setContentsMargins(12, 10, 12, 10);
    layout_->setSpacing(10);
    outer->addWidget(rows_);
  }

  QWidget* rows() const { return rows_; }
  void add(QWidget* row) { layout_->addWidget(row); }
  // Takes up the height left when the rows are shorter than the minimum, so they stay at the top.
  // A row added after this would land below the gap.
  void finish() { layout_->addStretch(); }

 private:
  QWidget* rows_;
  QVBoxLayout* layout_;
};

// The offer's background.
QColor offerTint(const QColor& brand) {
  // Shared by the painting and by the link's contrast calculation, so the link is matched to the
  // background it really stands on.
  return textStyles::withOpacity(brand, 0.08);
}

// The assistant's offer on a light tint of the brand colour.
class OfferBox final : public QWidget {
 public:
  explicit OfferBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    const QColor brand = colors::brand(palette());
    auto* gift = new QLabel(this);
    // The gift is as tall as a line in the heading font, so it grows with the text. A font sized
    // in pixels has no positive point size and gets 22 instead.
    const int size = onboardingLook::title2(font()).pointSizeF() > 0
                         ? QFontMetrics(onboardingLook::title2(font())).height()
                         : 22;
    gift->setPixmap(onboardingLook::gift(brand).pixmap(size, size));
    layout->addWidget(gift, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* title = new QLabel(qtext(Texts::offerTitle), this);
    title->setFont(onboardingLook::headline(font()));
    texts->addWidget(title);
    texts->addWidget(secondary(qtext(Texts::offerText), textStyles::callout(font()), this));
    auto* link = new LinkLabel(this);
    QFont linkFont = textStyles::callout(font());
    linkFont.setWeight(QFont::Medium);
    link->setFont(linkFont);
    // Rich text takes a link's colour from the markup, not from the label's palette.
    const QColor linkColour = textStyles::readableOn(
        brand, contrast::over(offerTint(brand), palette().color(QPalette::Window)), palette());
    // All three values are filled in by one call, so a percent sign inside one is not taken for
    // another's placeholder. Only the link text is escaped; the address goes in as it stands and
    // must not contain a double quote.
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color: %3\">%2</a>")
                      .arg(qtext(Texts::keyPage), qtext(Texts::offerLink).toHtmlEscaped(),
                           linkColour.name()));
    // The keyboard flag lets the link be focused and opened without a mouse.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setAccessibleName(qtext(Texts::offerLink));
    // Failing to open the page is not reported.
    connect(link, &QLabel::linkActivated, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    texts->addWidget(link);
    layout->addLayout(texts, 1);
  }

 protected:
  // The tint is translucent, so the window colour shows through the rounded box. The brand colour
  // is read again at each paint and follows a palette change.
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(offerTint(colors::brand(palette())));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
  }
};

}  // namespace

OnboardingStepContent makeAccessibilityStep(OnboardingFlow& flow) {
  auto page = stepPage(Texts::accessibilityHeading, qtext(Texts::accessibilityExplanation), 14);

  // The three blocks for the three accessibility states are all built now and share the page's
  // layout. A hidden block takes no room, so the visible one moves up under the explanation.
  auto* restartBlock = new QWidget(page.widget);
  auto* restartLayout = new QVBoxLayout(restartBlock);
  restartLayout->setContentsMargins(0, 0, 0, 0);
  restartLayout->setSpacing(14);
  restartLayout->addWidget(grantedLabel(restartBlock));
  restartLayout->addWidget(
      secondary(qtext(Texts::restartNeeded), page.widget->font(), restartBlock));
  auto* restart = prominentButton(Texts::restart, restartBlock);
  // The block is the connection's context, so the connection ends with it. The flow is held by
  // reference and must outlive the page.
  QObject::connect(restart, &QPushButton::clicked, restartBlock, [&flow] { flow.restart(); });
  restartLayout->addWidget(restart, 0, Qt::AlignLeft);
  page.layout->addWidget(restartBlock);

  auto* granted = grantedLabel(page.widget);
  page.layout->addWidget(granted);

  auto* askBlock = new QWidget(page.widget);
  auto* askLayout = new QVBoxLayout(askBlock);
  askLayout->setContentsMargins(0, 0, 0, 0);
  askLayout->setSpacing(14);
  auto* ask = prominentButton(Texts::allowAccessibility, askBlock);
  QObject::connect(ask, &QPushButton::clicked, askBlock, [&flow] { flow.requestAccessibility(); });
  askLayout->addWidget(ask, 0, Qt::AlignLeft);
  askLayout->addWidget(secondary(qtext(Texts::allowAccessibilityHint),
                                 textStyles::callout(page.widget->font()), askBlock));
  page.layout->addWidget(askBlock);
  page.layout->addStretch();

  // Not run here: until the caller first calls it, none of the three blocks is hidden.
  auto refresh = [&flow, restartBlock, granted, askBlock] {
    using State = OnboardingFlow::AccessibilityState;
    // Read once, so exactly one block is shown. Trust granted while the application runs gives
    // granted now but not at launch, hence restartNeeded and the block with the restart button.
    const State state = flow.accessibilityState();
    restartBlock->setVisible(state == State::restartNeeded);
    granted->setVisible(state == State::granted);
    askBlock->setVisible(state == State::notGranted);
  };
  return {page.widget, refresh};
}

OnboardingStepContent makeTavoStep(OnboardingFlow& flow, const OnboardingViews& views,
                                   std::function<void()> changed) {
  auto page = stepPage(Texts::tavoHeading, qtext(Texts::tavoExplanation), 10);
  auto* offer = new OfferBox(page.widget);
  page.layout->addWidget(offer);
  auto* form = new FormBox(400, page.widget);
  // Calling an empty std::function throws, so a missing maker is skipped and the form stays blank
  // at its minimum height. `changed` is then dropped unused.
  if (views.tavoSettings) {
    form->add(views.tavoSettings(form->rows(), std::move(changed)));
  }
  form->finish();
  page.layout->addWidget(form);
  page.layout->addStretch();
  // The offer disappears once consent and a stored key are both there, and returns when either is
  // taken away.
  return {page.widget, [&flow, offer] { offer->setVisible(flow.showsOffer()); }};
}

OnboardingStepContent makeBrowserStep(BrowserProbe& browsers, const OnboardingViews& views) {
  const QString explanation = qtext(Texts::browserExplanationStart) + qtext(Texts::exampleHost) +
                              qtext(Texts::browserExplanationEnd);
  auto page = stepPage(Texts::browserHeading, explanation, 10);
  auto* form = new FormBox(160, page.widget);
  for (const auto& browser : BrowserAutomation::supported()) {
    // The maker is tested first, so without one the probe is not asked. Installed browsers are
    // looked up only while the page is built; one installed later needs a new page.
    if (views.browserAccessRow && browsers.isInstalled(browser)) {
      form->add(views.browserAccessRow(browser, form->rows()));
    }
  }
  form->finish();
  page.layout->addWidget(form);
  page.layout->addStretch();
  // An empty lambda rather than an empty function, so the caller can run refresh on any step
  // without a check.
  return {page.widget, [] {}};
}

OnboardingStepContent makeStartStep(const OnboardingViews& views, bool showsExamplesHint) {
  auto page = stepPage(Texts::startHeading, qtext(Texts::startExplanation), 14);
  auto* form = new FormBox(200, page.widget);
  if (views.shortcutRecorder) {
    form->add(views.shortcutRecorder(form->rows()));
  }
  if (views.launchAtLogin) {
    form->add(views.launchAtLogin(form->rows()));
  }
  // Added whether or not the two makers above exist, so this form has at least one row.
  auto* tryRow = new QWidget(form->rows());
  auto* tryLayout = new QHBoxLayout(tryRow);
  tryLayout->setContentsMargins(0, 0, 0, 0);
  auto* tryLabel = new QLabel(qtext(Texts::tryLabel), tryRow);
  auto* tryField = new QLineEdit(tryRow);
  tryField->setPlaceholderText(qtext(Texts::tryPrompt));
  tryField->setAccessibleName(qtext(Texts::tryLabel));
  // The user tries the picker's shortcut right here: the picker fills this field.
  acceptPickerInsertion(*tryField);
  tryLabel->setBuddy(tryField);
  tryLayout->addWidget(tryLabel);
  // The stretch gives the field all the width the label leaves.
  tryLayout->addWidget(tryField, 1);
  form->add(tryRow);
  form->finish();
  page.layout->addWidget(form);
  if (showsExamplesHint) {
    page.layout->addWidget(secondary(qtext(Texts::examplesHint),
                                     textStyles::callout(page.widget->font()), page.widget));
  }
  page.layout->addStretch();
  return {page.widget, [] {}};
}

}  // namespace textorra::app
