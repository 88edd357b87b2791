/*
 * Two widgets present the same save situation: a banner that appears when there is a problem, and
 * a status bar that stays in place. Both take a fresh snapshot through currentSaveInputs and let
 * the functions of SaveProblem decide what to say, so they hold no save state of their own.
 * Signals from the bridge trigger their refresh methods, and each constructor ends with one
 * refresh because signals report just later changes. Bridge and desktop files are held by
 * reference and must outlive both widgets.
 */
#include "app/editor/SaveViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editor/DesktopFiles.h"
#include "app/editor/EditorLook.h"
#include "app/editor/ModelBridge.h"
#include "app/shell/Ornaments.h"
#include "app/shell/QtText.h"
#include "app/shell/TextStyles.h"

namespace textorra::app::editor {

namespace {
QPushButton* smallButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFont(calloutFont(button->font()));
  return button;
}
}  // namespace

// The values are matched to the fields of SaveInputs by position, so the order here must follow
// the declaration. Two neighbouring fields of compatible types could be swapped without a compile
// error.
SaveInputs currentSaveInputs(const ModelBridge& bridge) {
  const EditorModel& model = bridge.model();
  const SnippetStore& store = bridge.store();
  return {model.hasExternalChange(),
          store.lastError(),
          store.warnings(),
          model.saveStatus(),
          model.document().snippets.empty(),
          model.heldBackIDs().size()};
}

SaveBanner::SaveBanner(ModelBridge& bridge, DesktopFiles& files, QWidget* parent)
    : QFrame(parent), bridge_(bridge) {
  setObjectName(QStringLiteral("saveBanner"));
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  QColor tint = warningColour(palette);
  const QColor window = palette.color(QPalette::Window);
  // Orange at 12 % over the window colour.
  tint = QColor::fromRgbF(window.redF() * 0.88F + tint.redF() * 0.12F,
                          window.greenF() * 0.88F + tint.greenF() * 0.12F,
                          window.blueF() * 0.88F + tint.blueF() * 0.12F);
  // The automatic background fill paints with the Window role by default, so replacing that role
  // colours the banner.
  palette.setColor(QPalette::Window, tint);
  setPalette(palette);

  icon_ = new QLabel(this);
  icon_->setPixmap(editorIcon(EditorIcon::warning).pixmap(16, 16));
  title_ = new QLabel(this);
  QFont headline = title_->font();
  headline.setBold(true);
  title_->setFont(headline);
  title_->setWordWrap(true);
  textStyles::setTextColor(*title_, warningColour(this->palette()));
  detail_ = new QLabel(this);
  detail_->setObjectName(QStringLiteral("saveProblemDetail"));
  detail_->setFont(calloutFont(detail_->font()));
  detail_->setWordWrap(true);
  // The detail can hold parser messages and warnings; as plain text, a "<" in them is shown and
  // not read as markup.
  detail_->setTextFormat(Qt::PlainText);
  // Lets the user select and copy an error message by mouse or keyboard.
  detail_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  reload_ = smallButton(QStringLiteral("Neu laden"), this);
  auto* reveal = smallButton(QStringLiteral("Datei zeigen"), this);
  auto* open = smallButton(QStringLiteral("Datei öffnen"), this);
  connect(reload_, &QPushButton::clicked, this, [this] { bridge_.model().reloadFromStore(); });
  connect(reveal, &QPushButton::clicked, this,
          [this, &files] { files.reveal(bridge_.store().fileURL()); });
  connect(open, &QPushButton::clicked, this,
          [this, &files] { files.open(bridge_.store().fileURL()); });

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  titleRow->addWidget(icon_, 0, Qt::AlignTop);
  titleRow->addWidget(title_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reload_);
  buttons->addWidget(reveal);
  buttons->addWidget(open);
  buttons->addStretch(1);
  auto* content = new QVBoxLayout;
  content->setContentsMargins(14, 14, 14, 14);
  content->setSpacing(8);
  content->addLayout(titleRow);
  content->addWidget(detail_);
  content->addLayout(buttons);
  auto* divider = dividerLine(Qt::Horizontal, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(content);
  layout->addWidget(divider);

  // A document change alone does not reach the banner; it follows the save state signal.
  connect(&bridge, &ModelBridge::saveStateChanged, this, &SaveBanner::refresh);
  refresh();
}

void SaveBanner::refresh() {
  const std::optional<SaveProblem> problem = saveProblem(currentSaveInputs(bridge_));
  // Without a problem the banner hides and keeps its old texts, which are replaced before they
  // matter again.
  setVisible(problem.has_value());
  if (!problem) {
    return;
  }
  title_->setText(toQString(problem->title));
  detail_->setText(toQString(problem->detail));
  // The button is hidden again for other problems, since the same banner serves one problem after
  // another.
  reload_->setVisible(problem->offersReload);
}

SaveStatusBar::SaveStatusBar(ModelBridge& bridge, DesktopFiles& files, QWidget* parent)
    : QFrame(parent), bridge_(bridge) {
  setObjectName(QStringLiteral("saveStatusBar"));
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  icon_ = new QLabel(this);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("saveStateText"));
  text_->setFont(calloutFont(text_->font()));
  auto* open = new QPushButton(QStringLiteral("snippets.json öffnen"), this);
  open->setFlat(true);
  open->setCursor(Qt::PointingHandCursor);
  open->setFont(calloutFont(open->font()));
  textStyles::setTextColor(*open, palette().color(QPalette::Link));
  connect(open, &QPushButton::clicked, this,
          [this, &files] { files.open(bridge_.store().fileURL()); });

  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("statusNotice"));
  notice_->setTextFormat(Qt::PlainText);
  notice_->setFont(calloutFont(notice_->font()));
  // The notice takes no room in the row until showNotice fills it.
  notice_->hide();

  auto* divider = dividerLine(Qt::Horizontal, this);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(12, 7, 12, 7);
  row->setSpacing(10);
  row->addWidget(icon_);
  row->addWidget(text_);
  row->addWidget(notice_);
  row->addStretch(1);
  row->addWidget(open);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(divider);
  layout->addLayout(row);

  // This signal leaves the notice alone, so a notice survives the change from saving to saved.
  connect(&bridge, &ModelBridge::saveStateChanged, this, &SaveStatusBar::refresh);
  // Entries that gain or lose their title change what is kept back.
  connect(&bridge, &ModelBridge::documentChanged, this, [this] {
    notice_->clear();
    notice_->hide();
    refresh();
  });
  refresh();
}

// A second notice replaces the first. The text stays until the document changes, as no timer
// removes it.
void SaveStatusBar::showNotice(const QString& text) {
  // What is pending belongs to the operation before: it must not clear the new notice.
  bridge_.flush();
  notice_->setText(QStringLiteral("· ") + text);
  notice_->show();
}

// Icon, colour and text come from one snapshot. saveStateText works out the state again from the
// same inputs, so the text cannot disagree with the icon.
void SaveStatusBar::refresh() {
  const SaveInputs inputs = currentSaveInputs(bridge_);
  const SaveState state = saveState(inputs);
  text_->setText(toQString(saveStateText(inputs)));
  switch (state) {
    case SaveState::problem:
      icon_->setPixmap(editorIcon(EditorIcon::warning).pixmap(16, 16));
      textStyles::setTextColor(*text_, warningColour(palette()));
      break;
    case SaveState::saving:
    // Both states share one look; the text alone tells them apart.
    case SaveState::waitingForTitle:
      icon_->setPixmap(editorIcon(EditorIcon::saving).pixmap(16, 16));
      textStyles::setTextColor(*text_, textStyles::secondary(palette()));
      break;
    case SaveState::saved:
      icon_->setPixmap(editorIcon(EditorIcon::saved).pixmap(16, 16));
      textStyles::setTextColor(*text_, textStyles::secondary(palette()));
      break;
  }
}

}  // namespace textorra::app::editor
