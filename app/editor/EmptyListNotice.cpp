/*
 * Picks the wording for an entry list without rows and swaps a notice widget in for that list.
 * emptyListText only reads the model; the widget runs it again whenever the bridge reports a
 * changed document, filter or query, fills its labels and then shows either itself or the paired
 * list. The buttons merely emit signals, so the owner decides what they do. The first text appears
 * with pairWith, or with a bridge signal that comes earlier.
 */
#include "app/editor/EmptyListNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editor/EditorLook.h"
#include "app/editor/ModelBridge.h"
#include "app/shell/TextStyles.h"
#include "core/matching/TextNormalizer.h"

namespace textorra::app::editor {

// The checks go from the widest cause to the narrowest, and their order matters: a search in an
// empty collection still gets the start buttons instead of "Keine Treffer". The query „abc“ within
// the group „Mail“ gives "Keine Treffer für „abc“" and a detail line naming „Mail“ as the only
// place searched.
std::optional<EmptyListText> emptyListText(const EditorModel& model) {
  if (!model.visibleSnippets().empty()) {
    return std::nullopt;
  }
  if (model.document().snippets.empty()) {
    return EmptyListText{"Noch keine Einträge",
                         "Leg einen neuen Eintrag an oder übernimm Einträge aus einer anderen "
                         "Quelle.",
                         true};
  }
  const GroupFilter& filter = model.filter();
  std::string place;
  switch (filter.kind) {
    case GroupFilter::Kind::all:
      break;
    case GroupFilter::Kind::ungrouped:
      place = "„Ohne Gruppe“";
      break;
    case GroupFilter::Kind::group:
      place = "„" + model.groupTitle(filter.groupID).value_or("") + "“";
      break;
  }
  // A query of punctuation only finds everything, so an empty list means it is a real one.
  if (!TextNormalizer::normalize(model.query()).empty()) {
    return EmptyListText{
        "Keine Treffer für „" + model.query() + "“",
        place.empty() ? "Kein Eintrag enthält diesen Text."
                      : "Gesucht wird nur in " + place + ". „Alle Einträge“ durchsucht alles.",
        false};
  }
  // `place` is still empty here under Kind::all, so the sentence relies on a collection with
  // entries and no real query having returned at the top.
  return EmptyListText{"Keine Einträge in " + place,
                       "Zieh Einträge hierher oder leg mit Strg+N einen neuen an.", false};
}

EmptyListNotice::EmptyListNotice(ModelBridge& bridge, QWidget* parent)
    : QWidget(parent), model_(bridge.model()) {
  setObjectName(QStringLiteral("emptyListNotice"));
  // The list's own background, which it stands in for.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("emptyListTitle"));
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  title_->setAlignment(Qt::AlignCenter);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  detail_ = new QLabel(this);
  detail_->setTextFormat(Qt::PlainText);
  detail_->setWordWrap(true);
  detail_->setAlignment(Qt::AlignCenter);
  detail_->setFont(calloutFont(detail_->font()));
  textStyles::setTextColor(*detail_, textStyles::secondary(palette()));

  newEntry_ =
      new QPushButton(editorIcon(EditorIcon::newEntry), QStringLiteral("Neuer Eintrag"), this);
  newEntry_->setToolTip(QStringLiteral("Neuer Eintrag (Strg+N)"));
  import_ = new QPushButton(editorIcon(EditorIcon::import), QStringLiteral("Importieren …"), this);
  // Stays disabled until setImportAvailable(true).
  import_->setEnabled(false);
  import_->setToolTip(QStringLiteral("Einträge aus anderen Quellen übernehmen (Strg+I)"));
  connect(newEntry_, &QPushButton::clicked, this, &EmptyListNotice::newEntryRequested);
  connect(import_, &QPushButton::clicked, this, &EmptyListNotice::importRequested);
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(6);
  buttons->addWidget(newEntry_);
  buttons->addWidget(import_);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addLayout(buttons);
  centred->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 24, 16, 24);
  layout->setSpacing(8);
  layout->addStretch(1);
  layout->addWidget(title_);
  layout->addWidget(detail_);
  layout->addSpacing(6);
  layout->addLayout(centred);
  layout->addStretch(2);

  // Document, filter and query are all that emptyListText reads; a changed selection cannot alter
  // the notice, so it is not connected.
  connect(&bridge, &ModelBridge::documentChanged, this, &EmptyListNotice::refresh);
  connect(&bridge, &ModelBridge::filterChanged, this, &EmptyListNotice::refresh);
  connect(&bridge, &ModelBridge::queryChanged, this, &EmptyListNotice::refresh);
}

void EmptyListNotice::pairWith(QWidget& list) {
  list_ = &list;
  refresh();
}

void EmptyListNotice::setImportAvailable(bool available) {
  import_->setEnabled(available);
}

// While entries are listed the labels keep their last text, which does no harm because the whole
// notice is hidden. `list_` stays null until pairWith, and a bridge signal may arrive before that.
void EmptyListNotice::refresh() {
  const std::optional<EmptyListText> text = emptyListText(model_);
  if (text) {
    title_->setText(QString::fromStdString(text->title));
    detail_->setText(QString::fromStdString(text->detail));
    newEntry_->setVisible(text->offersStart);
    import_->setVisible(text->offersStart);
  }
  setVisible(text.has_value());
  if (list_ != nullptr) {
    list_->setVisible(!text.has_value());
  }
}

}  // namespace textorra::app::editor
