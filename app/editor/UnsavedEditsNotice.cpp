/*
 * Tells the user, first by a toast and then by a banner, what became of edits left over from an
 * earlier quit. Both take the facts from the model: the side files, the reason for a loss and the
 * notice text. The toast function reports back to the model once it has spoken. The banner reads
 * the model again in refresh(), which runs at the end of construction, after a dismissal and when
 * the window calls it.
 */
#include "app/editor/UnsavedEditsNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editor/DesktopFiles.h"
#include "app/editor/EditorLook.h"
#include "app/shell/Ornaments.h"

namespace textorra::app::editor {

// Kept files come before a loss: if the model holds both, the toast names the first file and
// leaves the reason out.
void announceUnsavedEdits(EditorModel& model,
                          const std::function<void(const std::string&)>& toast) {
  const auto& files = model.unsavedEditsFiles();
  if (!files.empty()) {
    // One line: the editor's banner gives the whole path. A copy kept outside the folder of
    // snippets.json is named with its folder, or the user would look in the wrong place.
    const bool besideSnippets = files.front().parent_path() == model.unsavedFileURL().parent_path();
    toast("Nicht gespeicherte Änderungen vom letzten Mal liegen in " +
          (besideSnippets ? files.front().filename().string() : files.front().string()));
  } else if (model.lostEditsReason()) {
    toast("Änderungen vom letzten Beenden sind verloren: " + *model.lostEditsReason());
  } else {
    // Leaves before the call below, so the model is marked as told only after a toast was really
    // shown.
    return;
  }
  model.unsavedEditsNoticeTold();
}

UnsavedEditsBanner::UnsavedEditsBanner(EditorModel& model, DesktopFiles& files, QWidget* parent)
    : QFrame(parent), model_(model) {
  setObjectName(QStringLiteral("unsavedEditsBanner"));
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::AlternateBase);

  auto* icon = new QLabel(this);
  icon->setPixmap(editorIcon(EditorIcon::warning).pixmap(16, 16));
  auto* title = new QLabel(QStringLiteral("Änderungen vom letzten Beenden"), this);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  detail_ = new QLabel(this);
  // The notice can hold paths and error texts; as plain text, characters such as "<" are not taken
  // for markup.
  detail_->setTextFormat(Qt::PlainText);
  detail_->setWordWrap(true);
  detail_->setFont(calloutFont(detail_->font()));
  detail_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  auto* reveal = new QPushButton(QStringLiteral("Datei zeigen"), this);
  reveal->setFont(calloutFont(reveal->font()));
  auto* open = new QPushButton(QStringLiteral("Datei öffnen"), this);
  open->setObjectName(QStringLiteral("openUnsavedEdits"));
  open->setFont(calloutFont(open->font()));
  auto* dismiss = new QPushButton(QStringLiteral("Ausblenden"), this);
  dismiss->setObjectName(QStringLiteral("dismissUnsavedEdits"));
  dismiss->setFont(calloutFont(dismiss->font()));
  // The list is read at the click, not at construction, because it may have changed since and
  // front() on an empty vector is undefined. `files` is captured by reference, hence its required
  // lifetime.
  connect(reveal, &QPushButton::clicked, this, [this, &files] {
    if (!model_.unsavedEditsFiles().empty()) {
      files.reveal(model_.unsavedEditsFiles().front());
    }
  });
  connect(open, &QPushButton::clicked, this, [this, &files] {
    if (!model_.unsavedEditsFiles().empty()) {
      files.open(model_.unsavedEditsFiles().front());
    }
  });
  reveal_ = reveal;
  open_ = open;
  connect(dismiss, &QPushButton::clicked, this, [this] {
    model_.dismissUnsavedEditsNotice();
    refresh();
  });

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  titleRow->addWidget(icon, 0, Qt::AlignTop);
  titleRow->addWidget(title, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reveal);
  buttons->addWidget(open);
  buttons->addWidget(dismiss);
  buttons->addStretch(1);
  auto* content = new QVBoxLayout;
  content->setContentsMargins(14, 10, 14, 10);
  content->setSpacing(6);
  content->addLayout(titleRow);
  content->addWidget(detail_);
  content->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(content);
  // Added to the outer layout, whose margins are zero, so the line runs the full width while the
  // content stays 14 points in.
  layout->addWidget(dividerLine(Qt::Horizontal, this));
  // Has to come last, as it uses detail_, reveal_ and open_.
  refresh();
}

// Without a notice the banner hides and the label keeps its old text, which nobody sees.
void UnsavedEditsBanner::refresh() {
  const std::optional<std::string> notice = model_.unsavedEditsNotice();
  setVisible(notice.has_value());
  if (notice) {
    detail_->setText(QString::fromStdString(*notice));
  }
  // Edits that were lost have no file to show.
  reveal_->setVisible(!model_.unsavedEditsFiles().empty());
  open_->setVisible(!model_.unsavedEditsFiles().empty());
}

}  // namespace textorra::app::editor
