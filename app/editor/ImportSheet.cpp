/*
 * Builds the import dialog from a heading, a list or an empty notice, and a footer, and keeps them
 * in step with the ImportSheetModel in `sheet_`, which holds the choices. What the user picks or
 * types is written to that model first, and refreshFooter then reads the footer's state back from
 * it. Ticks arrive through the rows object's signal. A change of the document arrives queued and
 * renews the target list, the marks and the footer. The import goes through the model, and the
 * dialog closes only if that succeeds.
 */
#include "app/editor/ImportSheet.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editor/EditorLook.h"
#include "app/editor/ImportCandidateList.h"
#include "app/shell/Brand.h"
#include "app/shell/Ornaments.h"
#include "app/shell/QtText.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app::editor {

namespace {

// The target chooser's width, in characters of the longest name it shows whole.
constexpr int kTargetCharacters = 16;

QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& colour,
                     QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setFont(font);
  textStyles::setTextColor(*label, colour);
  return label;
}

// The tick boxes and the default button in the brand colour.
void tint(QWidget& widget) {
  QPalette palette = widget.palette();
  const QColor brand = colors::brand(palette);
  palette.setColor(QPalette::Highlight, brand);
  // The dark palette's brand colour is light: dark text reads on it, white does not.
  palette.setColor(QPalette::HighlightedText,
                   brand.lightness() > 160 ? QColor(20, 20, 20) : QColor(Qt::white));
  widget.setPalette(palette);
}

}  // namespace

// `rows_` refers to `sheet_`, so `sheet_` must stay declared before it in the class. The footer
// has to be built before the connections and refreshFooter(), which use the widgets that
// makeFooter() creates.
ImportSheet::ImportSheet(ImportRequest request, EditorModel& model, QWidget* parent)
    : QDialog(parent),
      sheet_(std::move(request), model),
      rows_(new ImportCandidateRows(sheet_, this)) {
  setObjectName(QStringLiteral("importSheet"));
  setWindowTitle(QStringLiteral("Importieren"));
  setWindowModality(Qt::WindowModal);
  setFixedSize(sheetWidth, sheetHeight);
  // Set on the dialog itself, since child widgets inherit their parent's palette.
  tint(*this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeHeading());
  layout->addWidget(dividerLine(Qt::Horizontal, this));
  // The only part with a stretch factor: it takes the height that the heading and footer leave
  // free.
  layout->addWidget(makeContent(), 1);
  layout->addWidget(dividerLine(Qt::Horizontal, this));
  layout->addWidget(makeFooter());

  connect(rows_, &ImportCandidateRows::ticksChanged, this, &ImportSheet::refreshFooter);
  // Queued: an operation of the model may still be under way when it notifies.
  connect(bridge(model.documentChanged(), this), &SignalBridge::changed, this,
          &ImportSheet::documentChanged, Qt::QueuedConnection);
  refreshFooter();
}

QWidget* ImportSheet::makeHeading() {
  auto* heading = new QWidget(this);
  auto* layout = new QVBoxLayout(heading);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(4);
  QFont titleFont = textStyles::title3(font());
  titleFont.setWeight(QFont::DemiBold);
  auto* title = wrappedLabel(toQString(sheet_.heading()), titleFont,
                             palette().color(QPalette::WindowText), heading);
  title->setObjectName(QStringLiteral("importHeading"));
  layout->addWidget(title);
  layout->addWidget(wrappedLabel(
      QStringLiteral("Häkchen setzen, was übernommen werden soll. Einträge, deren Wert schon "
                     "vorhanden ist, sind abgewählt."),
      font(), textStyles::secondary(palette()), heading));
  // Only a CSV import has this hint; for the other sources the heading ends with the line above.
  if (const auto hint = sheet_.columnsHint()) {
    auto* columns = wrappedLabel(toQString(*hint), captionFont(font()),
                                 textStyles::secondary(palette()), heading);
    columns->setObjectName(QStringLiteral("importColumnsHint"));
    layout->addWidget(columns);
  }
  return heading;
}

QWidget* ImportSheet::makeContent() {
  // Decided once, when the sheet is built: the request's candidates stay the same for the sheet's
  // whole life, so the list and the empty notice never have to change places.
  if (rows_->rowCount() > 0) {
    return new ImportCandidateList(*rows_, this);
  }
  auto* empty = new QWidget(this);
  empty->setObjectName(QStringLiteral("importEmpty"));
  auto* layout = new QVBoxLayout(empty);
  layout->setSpacing(6);
  // Together with the stretch at the end, this centres the notice vertically.
  layout->addStretch(1);
  auto* icon = new QLabel(empty);
  // The inbox tray stands for "nothing came in".
  icon->setPixmap(editorIcon(EditorIcon::allEntries).pixmap(48, 48));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  QFont titleFont = textStyles::title3(font());
  titleFont.setWeight(QFont::DemiBold);
  auto* title = wrappedLabel(QStringLiteral("Keine Einträge gefunden"), titleFont,
                             palette().color(QPalette::WindowText), empty);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* description = wrappedLabel(QStringLiteral("Die Quelle enthält keine Einträge mit Inhalt."),
                                   font(), textStyles::secondary(palette()), empty);
  description->setAlignment(Qt::AlignCenter);
  layout->addWidget(description);
  layout->addStretch(1);
  return empty;
}

QWidget* ImportSheet::makeFooter() {
  auto* footer = new QWidget(this);
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);

  auto* label = new QLabel(QStringLiteral("Ziel"), footer);
  target_ = new QComboBox(footer);
  target_->setObjectName(QStringLiteral("importTarget"));
  // As wide as a usual group's name; a longer one is cut short, so that the footer keeps
  // its buttons whole in the sheet's fixed width.
  target_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  target_->setMinimumContentsLength(kTargetCharacters);
  label->setBuddy(target_);
  // Needs `target_`, and fills `targets_` in the same order as the box's items, so that an item's
  // index finds its target.
  fillTargets();
  // `activated` comes only from a choice by the user, not from setCurrentIndex(), so refilling the
  // box does not write a target back to the model.
  connect(target_, &QComboBox::activated, this, [this](int index) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index >= 0 && static_cast<std::size_t>(index) < targets_.size()) {
      sheet_.setTarget(targets_[static_cast<std::size_t>(index)].target);
      refreshFooter();
    }
  });

  groupName_ = new QLineEdit(toQString(sheet_.newGroupTitle()), footer);
  groupName_->setObjectName(QStringLiteral("importGroupName"));
  groupName_->setPlaceholderText(QStringLiteral("Name der Gruppe"));
  groupName_->setAccessibleName(QStringLiteral("Name der Gruppe"));
  // Gives way to the buttons when their texts grow ("12 Einträge importieren").
  groupName_->setMaximumWidth(180);
  // `textEdited` reports the user's typing only, not text set by the program.
  connect(groupName_, &QLineEdit::textEdited, this, [this](const QString& text) {
    sheet_.setNewGroupTitle(text.toStdString());
    refreshFooter();
  });

  auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), footer);
  cancel->setObjectName(QStringLiteral("importCancel"));
  // Push buttons in a dialog are auto-default, and this one would then take Return while it has
  // the focus. Without that, Return stays with the import button.
  cancel->setAutoDefault(false);
  // The same way out as Escape, which QDialog also turns into reject().
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  import_ = new QPushButton(footer);
  import_->setObjectName(QStringLiteral("importButton"));
  import_->setDefault(true);
  connect(import_, &QPushButton::clicked, this, &ImportSheet::importTicked);

  layout->addWidget(label);
  layout->addWidget(target_);
  layout->addWidget(groupName_);
  layout->addStretch(1);
  layout->addWidget(cancel);
  layout->addWidget(import_);
  return footer;
}

// Rebuilds the box from the model and selects the entry whose target equals the model's. Targets
// are compared, not titles, so two groups of the same name stay distinct: with the new group at 0
// and no group at 1, the document's second group is at 3.
void ImportSheet::fillTargets() {
  targets_ = sheet_.targetOptions();
  // Clearing and filling move the current index several times; the box stays silent about it until
  // this goes out of scope.
  const QSignalBlocker quiet(target_);
  target_->clear();
  for (std::size_t index = 0; index < targets_.size(); ++index) {
    target_->addItem(toQString(targets_[index].title));
    if (targets_[index].target == sheet_.target()) {
      target_->setCurrentIndex(static_cast<int>(index));
    }
  }
}

// The model goes first: if the chosen group is gone, it falls back to a new group, and only then
// does fillTargets() find an entry to select. The footer comes last because its button depends on
// the target.
void ImportSheet::documentChanged() {
  sheet_.documentChanged();
  fillTargets();
  rows_->refreshMarks();
  refreshFooter();
}

// Must run after each change of ticks, target or group name. Hiding the name field keeps its text,
// so a typed name is there again when the user returns to "Neue Gruppe".
void ImportSheet::refreshFooter() {
  groupName_->setVisible(sheet_.asksForGroupName());
  import_->setText(toQString(sheet_.importButtonTitle()));
  import_->setEnabled(sheet_.canImport());
}

void ImportSheet::importTicked() {
  // The model checks again here, against the document as it is now. The button can lag behind,
  // since document changes arrive queued: if the chosen group has just been removed, nothing is
  // imported and the sheet stays open.
  if (sheet_.importSelected()) {
    accept();
  }
}

}  // namespace textorra::app::editor
