/*
 * Builds the three sections of the tab and ties each control to the live settings in both
 * directions. A user's edit is written to the settings, and their changed signal leads back to
 * showThresholds or showModel, which put the stored state on screen. That return path must not
 * write again: the sliders block their signals while a value is shown, and the model field listens
 * to textEdited alone. The copy buttons take no part in the settings; they follow two observed
 * flags that say whether a context is stored.
 */
#include "app/settings/AdvancedTab.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <utility>

#include "app/settings/GroupedSection.h"
#include "app/shell/SignalBridge.h"

namespace textorra::app {

namespace {

constexpr int kPercentWidth = 44;
constexpr int kSliderWidth = 160;

}  // namespace

// The sections read inputs_, because the parameter has already been moved from when the body runs.
AdvancedTab::AdvancedTab(AdvancedTabInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
  auto* layout = new QVBoxLayout(this);
  // The margins of every tab.
  layout->setContentsMargins(20, 16, 20, 16);
  layout->addWidget(makeThresholdSection());
  layout->addWidget(makeModelSection());
  layout->addWidget(makeDiagnosticsSection());
  // Takes up the spare height, so the sections stay together at the top.
  layout->addStretch(1);
}

QWidget* AdvancedTab::makeThresholdSection() {
  auto* section = new GroupedSection(
      QStringLiteral("Wann Tavo vorauswählt"),
      QStringLiteral("Höhere Werte: seltener eine Vorauswahl, dafür fast nie eine falsche."), this);
  using Field = thresholdSlider::Field;
  addThresholdRow(section, 0, QStringLiteral("Vorauswahl, wenn Tavo sich sicher ist ab"),
                  Field::confidence);
  addThresholdRow(section, 1, QStringLiteral("Nur wenn das Feld eine feste Angabe erwartet ab"),
                  Field::wantsStored);
  addThresholdRow(section, 2, QStringLiteral("Prozent-Abzeichen zeigen ab"), Field::minProbability);
  auto* standard = new QPushButton(QStringLiteral("Standardwerte"), section);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(standard);
  buttonRow->addStretch(1);
  section->rows()->addLayout(buttonRow);
  // Replaces all the thresholds in one write. The sliders are not touched here; they follow
  // through the changed signal connected below.
  connect(standard, &QPushButton::clicked, this,
          [this] { inputs_.settings.thresholds.set(TavoThresholds::standard); });
  connect(bridge(inputs_.settings.thresholds.changed, this), &SignalBridge::changed, this,
          &AdvancedTab::showThresholds);
  // Comes after the three addThresholdRow calls, since showThresholds walks the whole array and
  // would meet null pointers in a row not yet filled.
  showThresholds();
  return section;
}

void AdvancedTab::addThresholdRow(GroupedSection* section, std::size_t index, const QString& title,
                                  thresholdSlider::Field field) {
  auto* slider = new QSlider(Qt::Horizontal, section);
  // The slider knows whole steps only, from 0 to kSteps; thresholdSlider::position and
  // thresholdSlider::value convert between a step and a threshold.
  slider->setRange(0, thresholdSlider::kSteps);
  slider->setSingleStep(1);
  // Qt's default page step is 10; with 1, the page keys also move by a single step.
  slider->setPageStep(1);
  slider->setMinimumWidth(kSliderWidth);
  slider->setAccessibleName(title);
  auto* percent = new QLabel(section);
  percent->setFixedWidth(kPercentWidth);
  percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Digits of one width, so the text does not jitter while the slider moves.
  QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The system's fixed font brings its own size, so the label's size is kept and only the family
  // changes.
  digits.setPointSizeF(percent->font().pointSizeF());
  percent->setFont(digits);

  auto* content = new QWidget(section);
  auto* contentLayout = new QHBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->addWidget(slider, 0, Qt::AlignVCenter);
  contentLayout->addWidget(percent, 0, Qt::AlignVCenter);
  auto* label = new QLabel(title, section);
  label->setWordWrap(true);
  label->setBuddy(slider);
  section->addLabelledRow(label, content);
  // The index must be below 3 and used by one row only: the array access is unchecked, and a
  // second row at the same index would replace the first in showThresholds.
  thresholdRows_[index] = {field, slider, percent};

  // Only a movement of the slider writes; showing a stored value does not (see
  // showThresholds), so a value off the slider's steps is never rounded into the settings.
  connect(slider, &QSlider::valueChanged, this, [this, field](int position) {
    // The thresholds are read at the moment of the movement, so the new value for this field is
    // combined with the current values of the others. The percent label is updated only when the
    // changed signal reaches showThresholds.
    inputs_.settings.thresholds.set(thresholdSlider::with(*inputs_.settings.thresholds, field,
                                                          thresholdSlider::value(position)));
  });
}

void AdvancedTab::showThresholds() {
  for (const auto& row : thresholdRows_) {
    const double value = thresholdSlider::get(*inputs_.settings.thresholds, row.field);
    // Without the blocker, setValue would emit valueChanged and the row's handler would write the
    // slider's step back into the settings.
    const QSignalBlocker blocker(row.slider);
    row.slider->setValue(thresholdSlider::position(value));
    // The text is made from the stored value, not from the slider's position, and is set here
    // because the blocked slider reports nothing.
    row.percent->setText(thresholdSlider::percentText(value));
  }
}

QWidget* AdvancedTab::makeModelSection() {
  auto* section = new GroupedSection(QStringLiteral("Modell"), QString(), this);
  model_ = new QLineEdit(section);
  model_->setAccessibleName(QStringLiteral("Modell"));
  model_->setMinimumWidth(240);
  auto* label = new QLabel(QStringLiteral("Modell"), section);
  label->setBuddy(model_);
  section->addLabelledRow(label, model_);
  // textEdited is emitted for the user's typing but not for setText, so showing a stored model
  // does not write it again.
  connect(model_, &QLineEdit::textEdited, this,
          [this](const QString& text) { inputs_.settings.model.set(text.toStdString()); });
  connect(bridge(inputs_.settings.model.changed, this), &SignalBridge::changed, this,
          &AdvancedTab::showModel);
  showModel();
  return section;
}

// Typing "ab" stores "ab", and the signal then finds the field already equal and leaves it alone.
// A different stored value, set elsewhere, replaces the text.
void AdvancedTab::showModel() {
  const QString model = QString::fromStdString(*inputs_.settings.model);
  // Only a change from elsewhere is shown; the user's own edit keeps its cursor.
  if (model_->text() != model) {
    model_->setText(model);
  }
}

QWidget* AdvancedTab::makeDiagnosticsSection() {
  auto* section = new GroupedSection(
      QStringLiteral("Fehlersuche"),
      QStringLiteral("Kopiert Feldbeschriftungen und Umgebungstext des letzten Aufrufs als JSON, "
                     "etwa für einen Fehlerbericht. Kann Text aus dem Formular enthalten."),
      this);
  QPushButton* context =
      makeCopyButton(section, QStringLiteral("Kontext des letzten Aufrufs kopieren"),
                     inputs_.hasLastContext, inputs_.copyLastContext);
  QPushButton* form =
      makeCopyButton(section, QStringLiteral("Felder des letzten Formulars kopieren"),
                     inputs_.hasLastFormContext, inputs_.copyLastFormContext);
  // The button is the context object of the connection, so the handler cannot run once the button
  // is gone.
  connect(bridge(inputs_.hasLastContext, this), &SignalBridge::changed, context,
          [this, context] { context->setEnabled(inputs_.hasLastContext.get()); });
  connect(bridge(inputs_.hasLastFormContext, this), &SignalBridge::changed, form,
          [this, form] { form->setEnabled(inputs_.hasLastFormContext.get()); });
  return section;
}

// The click handler keeps references to `available` and `copy` beyond this call. Both must
// therefore be members of inputs_, as in makeDiagnosticsSection; a temporary would leave the
// handler with a dangling reference.
QPushButton* AdvancedTab::makeCopyButton(GroupedSection* section, const QString& title,
                                         const Observed<bool>& available,
                                         const std::function<void()>& copy) {
  auto* button = new QPushButton(title, section);
  button->setEnabled(available.get());
  auto* row = new QHBoxLayout;
  row->addWidget(button);
  row->addStretch(1);
  section->rows()->addLayout(row);
  // The copy runs only with a stored context, also should a click arrive before the
  // button has followed a change.
  connect(button, &QPushButton::clicked, this, [&available, &copy] {
    if (available.get()) {
      copy();
    }
  });
  return button;
}

}  // namespace textorra::app
