#include "app/forms/FormFillRowView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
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
#include "app/shell/TextStyles.h"

namespace textorra {

namespace {

constexpr int kChooserWidth = 200;
constexpr int kBadgeWidth = 64;
constexpr int kSymbolSize = 12;

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

void setTextColour(QWidget* widget, const QColor& colour) {
  if (widget->palette().color(QPalette::WindowText) == colour) {
    return;
  }
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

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
  connect(tick_, &QCheckBox::clicked, this, [this](bool checked) { onSelect_(checked); });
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
  detail_->setFont(TextStyles::caption(font()));
  // An empty detail keeps its line, so rows do not change height as entries change.
  detail_->setMinimumHeight(std::max(detail_->fontMetrics().height(), kSymbolSize));
  detailLine->addWidget(detail_, 1);
  texts->addLayout(detailLine);
  layout->addLayout(texts, 1);

  chooser_->setObjectName(QStringLiteral("chooser"));
  chooser_->setAccessibleDescription(QString::fromUtf8(FormFillTexts::chooserLabel));
  chooser_->setFixedWidth(kChooserWidth);
  // Measuring every title for the size hint would read thousands of entries per row.
  chooser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  chooser_->setMinimumContentsLength(1);
  chooser_->setModel(&choices_);
  connect(chooser_, &QComboBox::activated, this,
          [this](int index) { onChoose_(choices_.idAt(index)); });
  layout->addWidget(chooser_);

  layout->addWidget(makeBadge());
  showColours();
}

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
  const QString name = qt(FormFillTexts::fieldName(row.field));
  name_->setText(name);
  usableName_ = row.field.hasUsableText();
  tick_->setChecked(row.isSelected);
  tick_->setEnabled(row.snippetID.has_value());
  tick_->setAccessibleName(name);
  hasError_ = error.has_value();
  warningSymbol_->setVisible(hasError_);
  detail_->setText(error ? qt(*error)
                         : qt(FormFillTexts::detail(row.field, choices_.snippet(row.snippetID))));
  const int choice = choices_.rowOf(row.snippetID);
  if (chooser_->currentIndex() != choice) {
    chooser_->setCurrentIndex(choice);
  }
  // Named after the field it fills and then what it puts in, so that the choosers of a
  // long form read apart.
  const QString chosen = choice >= 0 ? chooser_->itemText(choice) : QString();
  chooser_->setAccessibleName(chosen.isEmpty() ? name : name + QStringLiteral(": ") + chosen);
  showBadge(row);
  showColours();
}

void FormFillRowView::showBadge(const FormFillRow& row) {
  const FormFillTexts::Badge badge = FormFillTexts::badge(row);
  tavoBadge_ = badge.kind == FormFillTexts::Badge::Kind::tavo;
  badgeSymbol_->setVisible(tavoBadge_);
  switch (badge.kind) {
    case FormFillTexts::Badge::Kind::tavo: {
      QFont font = TextStyles::caption(this->font());
      font.setWeight(QFont::Medium);
      badgeText_->setFont(font);
      badgeText_->setText(qt(FormFillTexts::badgeText(badge.percent)));
      badge_->setAccessibleName(qt(PanelTexts::badgeAccessibleName(badge.percent)));
      break;
    }
    case FormFillTexts::Badge::Kind::keyword:
      badgeText_->setFont(TextStyles::caption(font()));
      badgeText_->setText(QString::fromUtf8(FormFillTexts::keywordBadge));
      badge_->setAccessibleName(badgeText_->text());
      break;
    case FormFillTexts::Badge::Kind::none:
      badgeText_->clear();
      badge_->setAccessibleName({});
      break;
  }
  badgeText_->setAccessibleName(badge_->accessibleName());
}

void FormFillRowView::showColours() {
  const QPalette& base = palette();
  setTextColour(name_,
                usableName_ ? base.color(QPalette::WindowText) : TextStyles::secondary(base));
  const QColor warning = Color::warning(base);
  setTextColour(detail_, hasError_ ? warning : TextStyles::secondary(base));
  if (hasError_) {
    warningSymbol_->setPixmap(PanelIcons::warning(warning).pixmap(kSymbolSize, kSymbolSize));
  }
  const QColor brand = Color::brand(base);
  setTextColour(badgeText_,
                tavoBadge_ ? TextStyles::legible(brand, base) : TextStyles::secondary(base));
  badgeSymbol_->setPixmap(PanelIcons::sparkles(brand).pixmap(kSymbolSize, kSymbolSize));
}

void FormFillRowView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    showColours();
  }
}

}  // namespace textorra
