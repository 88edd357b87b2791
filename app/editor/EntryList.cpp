/*
 * Shows the visible entries as two-line rows and mirrors the selection both ways between view and
 * editor model. A selection made by the user goes through takeViewSelection into the model; a
 * change in the model comes back through the bridge to showModelSelection, and `syncing_` keeps
 * that from being written back again. When document, filter or query change, the rows are renewed
 * first and the selection is applied to them afterwards. Duplicating and moving call the model
 * directly, while deleting is only requested by signal.
 */
#include "app/editor/EntryList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/editor/EditorLook.h"
#include "app/editor/EntryListModel.h"
#include "app/editor/ModelBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app::editor {

namespace {

// Used by both paint and sizeHint; the two must agree or the text no longer fits its row.
constexpr int padding = 6;

// Title over a one-line subtitle in the caption font and the secondary colour.
class EntryRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Works in two passes: the style draws background, selection and focus from an option without
  // text, then both lines are drawn by hand on top. Without clearing the text, the style would
  // draw the title a second time.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    QStyle* style = option.widget ? option.widget->style() : nullptr;
    if (style) {
      style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    }
    const bool selected = option.state & QStyle::State_Selected;
    // With a padding of 6 the text starts 8 pixels from the left and 4 from the top, and ends 6
    // before the right edge.
    const QRect area = option.rect.adjusted(padding + 2, padding - 2, -padding, -padding + 2);
    const QFontMetrics titleMetrics(option.font);
    const QFont caption = captionFont(option.font);
    const QFontMetrics captionMetrics(caption);

    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect titleRect(area.left(), area.top(), area.width(), titleMetrics.height());
    painter->drawText(
        titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, area.width()));
    painter->setFont(caption);
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                             : textStyles::secondary(option.palette));
    // QRect::bottom() is the last row of pixels inside the rectangle, so adding 3 leaves a gap of
    // 2, the same 2 that sizeHint counts. A title at top 4 with height 16 ends at 19, and the
    // subtitle starts at 22.
    const QRect subtitleRect(area.left(), titleRect.bottom() + 3, area.width(),
                             captionMetrics.height());
    painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(EntryListModel::subtitleRole).toString(),
                                                Qt::ElideRight, area.width()));
    painter->restore();
  }

  // Depends on the font alone, never on the entry, which is what setUniformItemSizes(true)
  // requires. Font heights of 16 and 13 give 16 + 2 + 13 + 12 = 43.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const int height = QFontMetrics(option.font).height() + 2 +
                       QFontMetrics(captionFont(option.font)).height() + 2 * padding;
    return {200, height};
  }
};

}  // namespace

EntryList::EntryList(ModelBridge& bridge, QWidget* parent)
    : QListView(parent), model_(bridge.model()), rows_(new EntryListModel(model_, this)) {
  setModel(rows_);
  setItemDelegate(new EntryRowDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setAcceptDrops(false);
  setUniformItemSizes(true);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  setFrameShape(QFrame::NoFrame);
  setMinimumWidth(240);
  setAccessibleName(QStringLiteral("Einträge"));

  // Has to follow setModel, which installs a new selection model; a connection made earlier would
  // listen to the old one.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &EntryList::takeViewSelection);
  connect(&bridge, &ModelBridge::documentChanged, this, &EntryList::refreshRows);
  connect(&bridge, &ModelBridge::filterChanged, this, &EntryList::refreshRows);
  connect(&bridge, &ModelBridge::queryChanged, this, &EntryList::refreshRows);
  connect(&bridge, &ModelBridge::selectionChanged, this, &EntryList::showModelSelection);
  showModelSelection();
}

// Returns null for an unknown id. The targets are settled when the menu is built and captured by
// value, so a later change of selection does not alter what the actions touch. With A and B
// selected, the menu of C acts on C alone, the menu of A on both.
std::unique_ptr<QMenu> EntryList::entryMenu(const std::string& id) {
  if (!model_.snippet(id)) {
    return nullptr;
  }
  std::set<std::string> targets = model_.selection();
  if (!targets.contains(id)) {
    targets = {id};
  }
  auto menu = std::make_unique<QMenu>();
  // Duplicates the clicked entry only, even when the other actions cover a larger selection.
  menu->addAction(QStringLiteral("Duplizieren"), this, [this, id] { model_.duplicate(id); });
  QMenu* moveMenu = menu->addMenu(QStringLiteral("Verschieben nach"));
  moveMenu->addAction(QStringLiteral("Ohne Gruppe"), this,
                      [this, targets] { model_.move(targets, std::nullopt); });
  for (const SnippetGroup& group : model_.document().groups) {
    // Copied because the action may run after the document has changed, when a reference into its
    // groups could dangle.
    const std::string groupID = group.id;
    moveMenu->addAction(QString::fromStdString(group.title), this,
                        [this, targets, groupID] { model_.move(targets, groupID); });
  }
  menu->addSeparator();
  QAction* remove = menu->addAction(editorIcon(EditorIcon::remove), QStringLiteral("Löschen"));
  connect(remove, &QAction::triggered, this, [this, targets] { Q_EMIT deleteRequested(targets); });
  return menu;
}

// The delete key passes on the model's selection as it is, which may be empty.
void EntryList::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Delete) {
    Q_EMIT deleteRequested(model_.selection());
    event->accept();
    return;
  }
  // The desktop's other key for the context menu; the Menu key arrives as a context menu
  // event of its own.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    showMenuAt(currentIndex(), std::nullopt);
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void EntryList::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    const QPoint position = viewport()->mapFromGlobal(event->globalPos());
    showMenuAt(indexAt(position), position);
  } else {
    showMenuAt(currentIndex(), std::nullopt);
  }
  event->accept();
}

// An invalid index, from a click below the last row or without a current entry, opens nothing.
// exec returns once the menu is closed, so the menu can be owned by this scope.
void EntryList::showMenuAt(const QModelIndex& index, std::optional<QPoint> position) {
  if (!index.isValid()) {
    return;
  }
  // By keyboard the menu opens below the entry it is for.
  const QPoint at = position.value_or(visualRect(index).bottomLeft());
  if (auto menu = entryMenu(rows_->idAt(index.row()))) {
    menu->exec(viewport()->mapToGlobal(at));
  }
}

void EntryList::mousePressEvent(QMouseEvent* event) {
  // The context menu acts on the clicked entry without selecting it.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

// The flag keeps selection changes reported while the rows are replaced from overwriting the
// model's selection, which is then shown again on the new rows.
void EntryList::refreshRows() {
  syncing_ = true;
  rows_->refresh();
  syncing_ = false;
  showModelSelection();
}

// Selected ids that the list does not show are skipped and stay untouched in the model. The rows
// need sorting because the set is ordered by id, not by row.
void EntryList::showModelSelection() {
  std::vector<int> selectedRows;
  for (const std::string& id : model_.selection()) {
    const int row = rows_->rowOf(id);
    if (row >= 0) {
      selectedRows.push_back(row);
    }
  }
  std::sort(selectedRows.begin(), selectedRows.end());
  // Neighbouring rows go in as one range, so selecting thousands stays quick.
  QItemSelection selection;
  // Rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7 to 7.
  for (std::size_t start = 0; start < selectedRows.size();) {
    std::size_t end = start;
    while (end + 1 < selectedRows.size() && selectedRows[end + 1] == selectedRows[end] + 1) {
      ++end;
    }
    selection.select(rows_->index(selectedRows[start]), rows_->index(selectedRows[end]));
    start = end + 1;
  }
  syncing_ = true;
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // A single selected entry also becomes the current one and is scrolled into view; NoUpdate moves
  // the current index without touching the selection just made. With several selected, the view
  // stays where it is.
  if (selectedRows.size() == 1) {
    const QModelIndex current = rows_->index(selectedRows.front());
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    scrollTo(current);
  }
  syncing_ = false;
}

// Ignores changes that this class makes itself. The ids handed over come from listed rows only.
void EntryList::takeViewSelection() {
  if (syncing_) {
    return;
  }
  std::set<std::string> ids;
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
    ids.insert(rows_->idAt(index.row()));
  }
  model_.setSelection(std::move(ids));
}

}  // namespace textorra::app::editor
