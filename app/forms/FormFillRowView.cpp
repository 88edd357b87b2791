/*
 * Builds and updates one row of the form-fill list. setRow() copies a row's state into the widgets
 * and into three flags (usable name, error, kind of badge), from which showColours() later picks
 * the colours, also when the palette changes without a new row. User input travels the other way,
 * through onSelect_ and onChoose_; updates from setRow() must not set these off, or the model
 * would hear its own changes as the user's.
 */
#include "app/forms/FormFillRowView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/forms/ElidingLabel.h"
#include "app/forms/EntryChoices.h"
#include "app/forms/EntryChooser.h"
#include "app/forms/FormFillTexts.h"
#include "app/panel/PanelIcons.h"
#include "app/panel/PanelTexts.h"
#include "app/shell/Brand.h"
#include "app/shell/QtText.h"
#include "app/shell/TextStyles.h"

namespace textorra::app {

namespace {

constexpr int kChooserWidth = 200;
constexpr int kBadgeWidth = 64;
constexpr int kSymbolSize = 12;

}  // namespace

FormFillRowView::FormFillRowView(EntryChoices& choices,
                                 std::function<void(std::optional<std::string>)> onChoose,
                                 std::function<void(bool)> onSelect, QWidget* parent)
    : QWidget(parent),
      choices_(choices),
      onChoose_(std::move(onChoose)),
      onSelect_(std::move(onSelect)),
      tick_(new QCheckBox(this)),
      name_(new ElidingLabel(this)),
      warningSymbol_(new QLabel(this)),
      detail_(new ElidingLabel(this)),
      chooser_(new EntryChooser(this)) {
  auto* layout = new QHBoxLayout(this);
  // The row's 3 points above and below, inside the list's own row insets.
  layout->setContentsMargins(12, 7, 12, 7);
  layout->setSpacing(12);

  tick_->setObjectName(QStringLiteral("tick"));
  // Whatever changed the box (a click, Space, a screen reader's toggle action), the row
  // follows it; the box set from the model in setRow() reports nothing back.
  connect(tick_, &QCheckBox::toggled, this, [this](bool checked) { onSelect_(checked); });
  layout->addWidget(tick_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_->setObjectName(QStringLiteral("name"));
  texts->addWidget(name_);
  auto* detailLine = new QHBoxLayout;
  detailLine->setSpacing(4);
  warningSymbol_->setObjectName(QStringLiteral("warning"));
  warningSymbol_->setFixedSize(kSymbolSize, kSymbolSize);
  warningSymbol_->setVisible(false);
  detailLine->addWidget(warningSymbol_);
  detail_->setObjectName(QStringLiteral("detail"));
  detail_->setFont(textStyles::caption(font()));
  // An empty detail keeps its line, so rows do not change height as entries change.
  detail_->setMinimumHeight(std::max(detail_->fontMetrics().height(), kSymbolSize));
  detailLine->addWidget(detail_, 1);
  texts->addLayout(detailLine);
  layout->addLayout(texts, 1);

  chooser_->setObjectName(QStringLiteral("chooser"));
  chooser_->setAccessibleDescription(QString::fromUtf8(formFillTexts::chooserLabel));
  chooser_->setFixedWidth(kChooserWidth);
  // Measuring every title for the size hint would read thousands of entries per row.
  chooser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Together with the policy above, the size hint rests on one character's width rather than on
  // the titles.
  chooser_->setMinimumContentsLength(1);
  // The list is shared by the rows and setModel() does not take ownership, so it has to outlive
  // this chooser.
  chooser_->setModel(&choices_);
  // activated() comes from the user's choice and not from setCurrentIndex(), so setRow() can move
  // the chooser without calling onChoose_. Row 0 arrives as no id.
  connect(chooser_, &QComboBox::activated, this,
          [this](int index) { onChoose_(choices_.idAt(index)); });
  layout->addWidget(chooser_);

  layout->addWidget(makeBadge());
  // The flags still have their defaults here: a usable name, no error and a plain badge. setRow()
  // colours the row again.
  showColours();
}

// The stretch in front pushes symbol and text to the right edge of the fixed width, so badges line
// up from row to row.
QWidget* FormFillRowView::makeBadge() {
  badge_ = new QWidget(this);
  badge_->setObjectName(QStringLiteral("badge"));
  badge_->setFixedWidth(kBadgeWidth);
  auto* layout = new QHBoxLayout(badge_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(3);
  layout->addStretch(1);
  badgeSymbol_ = new QLabel(badge_);
  layout->addWidget(badgeSymbol_);
  badgeText_ = new QLabel(badge_);
  badgeText_->setObjectName(QStringLiteral("badgeText"));
  badgeText_->setTextFormat(Qt::PlainText);
  layout->addWidget(badgeText_);
  return badge_;
}

void FormFillRowView::setRow(const FormFillRow& row, const std::optional<std::string>& error) {
  const QString name = toQString(formFillTexts::fieldName(row.field));
  name_->setText(name);
  usableName_ = row.field.hasUsableText();
  {
    // toggled() also fires for setChecked(), so it is blocked here. The scope ends right after,
    // and later clicks report again.
    const QSignalBlocker quiet(tick_);
    tick_->setChecked(row.isSelected);
  }
  // Without an entry there is nothing to fill in, so the box cannot be ticked.
  tick_->setEnabled(row.snippetID.has_value());
  tick_->setAccessibleName(name);
  hasError_ = error.has_value();
  warningSymbol_->setVisible(hasError_);
  detail_->setText(
      error ? toQString(*error)
            : toQString(formFillTexts::detail(row.field, choices_.snippet(row.snippetID))));
  // An id that no entry has gives -1, which leaves the chooser without a selection.
  const int choice = choices_.rowOf(row.snippetID);
  if (chooser_->currentIndex() != choice) {
    chooser_->setCurrentIndex(choice);
  }
  // Named after the field it fills and then what it puts in, so that the choosers of a
  // long form read apart.
  const QString chosen = choice >= 0 ? chooser_->itemText(choice) : QString();
  // With no selection there is no item text, and the field's name stands alone.
  chooser_->setAccessibleName(chosen.isEmpty() ? name : name + QStringLiteral(": ") + chosen);
  showBadge(row);
  // Comes after showBadge(), which sets tavoBadge_; the other two flags were set above.
  showColours();
}

// The kind decides on symbol, font, text and accessible name. Each case sets or clears the text
// and the name, so a reused row keeps nothing of its former badge.
void FormFillRowView::showBadge(const FormFillRow& row) {
  const formFillTexts::Badge badge = formFillTexts::badge(row);
  tavoBadge_ = badge.kind == formFillTexts::Badge::Kind::tavo;
  badgeSymbol_->setVisible(tavoBadge_);
  switch (badge.kind) {
    case formFillTexts::Badge::Kind::tavo: {
      QFont font = textStyles::caption(this->font());
      // Only this kind gets the medium weight; the keyword case sets the plain caption font again,
      // which undoes it.
      font.setWeight(QFont::Medium);
      badgeText_->setFont(font);
      badgeText_->setText(toQString(formFillTexts::badgeText(badge.percent)));
      badge_->setAccessibleName(toQString(panelTexts::badgeAccessibleName(badge.percent)));
      break;
    }
    case formFillTexts::Badge::Kind::keyword:
      badgeText_->setFont(textStyles::caption(font()));
      badgeText_->setText(QString::fromUtf8(formFillTexts::keywordBadge));
      badge_->setAccessibleName(badgeText_->text());
      break;
    case formFillTexts::Badge::Kind::none:
      badgeText_->clear();
      badge_->setAccessibleName({});
      break;
  }
  // The label repeats the container's name, so a screen reader that lands on the text hears the
  // same as on the badge.
  badgeText_->setAccessibleName(badge_->accessibleName());
}

// Uses the stored flags rather than a row, so it can run at any time after the widgets exist. The
// symbols are pixmaps with the colour drawn in, and so have to be made again for a new palette.
void FormFillRowView::showColours() {
  const QPalette& base = palette();
  textStyles::setTextColor(
      *name_, usableName_ ? base.color(QPalette::WindowText) : textStyles::secondary(base));
  const QColor warning = colors::warning(base);
  textStyles::setTextColor(*detail_, hasError_ ? warning : textStyles::secondary(base));
  // The warning symbol is hidden without an error; setRow() comes back here when one appears, so
  // its pixmap is made in time.
  if (hasError_) {
    warningSymbol_->setPixmap(panelIcons::warning(warning).pixmap(kSymbolSize, kSymbolSize));
  }
  const QColor brand = colors::brand(base);
  textStyles::setTextColor(
      *badgeText_, tavoBadge_ ? textStyles::legible(brand, base) : textStyles::secondary(base));
  badgeSymbol_->setPixmap(panelIcons::sparkles(brand).pixmap(kSymbolSize, kSymbolSize));
}

// Covers a switch between light and dark while the window is open, when no setRow() need follow.
void FormFillRowView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    showColours();
  }
}

}  // namespace textorra::app
