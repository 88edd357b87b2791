/*
 * Shows the groups as a list whose current row and the editor model's filter follow each other. A
 * user's choice of row sets the filter; changes of document or filter come back through the bridge
 * to refresh, which rebuilds the rows and selects the one for the filter. The flag syncing_ breaks
 * that circle while refresh runs. The list view translates mouse, keyboard and drag events into
 * rows, while the sidebar decides what a row accepts or offers. A delegate paints the counts and
 * the header.
 */
#include "app/editor/Sidebar.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/editor/EditorLook.h"
#include "app/editor/EntryListModel.h"
#include "app/editor/GroupListModel.h"
#include "app/editor/ModelBridge.h"
#include "app/shell/TextStyles.h"

namespace textorra::app::editor {

namespace {

// Draws the count on the right of each row and the section header as a caption.
class GroupRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The header is painted completely here and skips the base class, so it gets no selection or
    // hover background.
    if (index.data(GroupListModel::headerRole).toBool()) {
      painter->save();
      QFont font = captionFont(option.font);
      font.setBold(true);
      painter->setFont(font);
      painter->setPen(textStyles::secondary(option.palette));
      painter->drawText(option.rect.adjusted(6, 0, -6, -2), Qt::AlignLeft | Qt::AlignBottom,
                        index.data().toString());
      painter->restore();
      return;
    }
    QStyleOptionViewItem textOption = option;
    const QString count = index.data(GroupListModel::countRole).toString();
    QFont digits = option.font;
    digits.setStyleHint(QFont::Monospace);
    // Of the 12 extra pixels, 6 stay free on the right. In a row from x 0 to 199 with a count 14
    // wide, countWidth is 26 and the count's box starts at 173 with a width of 20.
    const int countWidth = QFontMetrics(digits).horizontalAdvance(count) + 12;
    // The base class fills the background and draws the title first; the count would otherwise be
    // painted over on a selected row.
    QStyledItemDelegate::paint(painter, textOption, index);
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                             : textStyles::secondary(option.palette));
    painter->setFont(digits);
    painter->drawText(QRect(option.rect.right() - countWidth, option.rect.top(), countWidth - 6,
                            option.rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, count);
    painter->restore();
  }

  // The base class calls this while painting, so the shortened title reaches the screen without
  // code in paint.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Leaves room for the count so that a long title is elided before it.
    const QString count = index.data(GroupListModel::countRole).toString();
    const QFontMetrics metrics(option->font);
    // With a row 200 wide, a decoration of 16 and a count of 14, the title gets 200 - 16 - 18 - 14
    // - 14 = 138 pixels.
    const int room = option->rect.width() - option->decorationSize.width() - 18 -
                     metrics.horizontalAdvance(count) - 14;
    // In a very narrow column the room can turn negative; it is then treated as zero.
    option->text = metrics.elidedText(option->text, Qt::ElideRight, std::max(0, room));
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int line = QFontMetrics(option.font).height();
    // The header is measured with the row font although it is drawn in the caption font, which
    // leaves space above its bottom-aligned text.
    size.setHeight(index.data(GroupListModel::headerRole).toBool() ? line + 12 : line + 10);
    return size;
  }
};

// Hands drags and drops to the sidebar, which takes only our own entries.
class GroupListView : public QListView {
 public:
  GroupListView(EditorModel& model, Sidebar& sidebar)
      : QListView(&sidebar), model_(model), sidebar_(sidebar) {}

 protected:
  // A press on empty space goes back to the filter for all entries. The base class is skipped, so
  // the selection changes through the model's filter and not through the press.
  void mousePressEvent(QMouseEvent* event) override {
    if (!indexAt(event->position().toPoint()).isValid()) {
      model_.setFilter(GroupFilter::all());
      return;
    }
    QListView::mousePressEvent(event);
  }

  // By mouse for the row under the pointer; by keyboard (the Menu key, or Umschalt+F10)
  // for the current row, below it.
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (event->reason() == QContextMenuEvent::Mouse) {
      // indexAt works in viewport coordinates, and showMenu maps the position back to the screen
      // from there.
      const QPoint position = viewport()->mapFromGlobal(event->globalPos());
      showMenu(indexAt(position), position);
    } else {
      showMenu(currentIndex(), visualRect(currentIndex()).bottomLeft());
    }
    event->accept();
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Shift must be the sole modifier; other combinations with F10 go on to the list's normal key
    // handling.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
      showMenu(currentIndex(), visualRect(currentIndex()).bottomLeft());
      event->accept();
      return;
    }
    QListView::keyPressEvent(event);
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    // No row is known yet, so -1 asks just about the source and the payload.
    if (sidebar_.takesDrag(*event->mimeData(), event->source(), -1)) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
  }

  // The answer is worked out anew for each move, since neighbouring rows can differ in what they
  // take.
  void dragMoveEvent(QDragMoveEvent* event) override {
    const int row = indexAt(event->position().toPoint()).row();
    if (sidebar_.takesDrag(*event->mimeData(), event->source(), row)) {
      event->acceptProposedAction();
    } else {
      event->ignore();
    }
  }

  void dropEvent(QDropEvent* event) override {
    const int row = indexAt(event->position().toPoint()).row();
    if (sidebar_.dropEntries(*event->mimeData(), event->source(), row)) {
      // The model has already moved the entries. Reporting a move would tell the drag's source to
      // remove its rows, as Qt's item views do; a copy leaves them alone.
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }

 private:
  void showMenu(const QModelIndex& index, const QPoint& position) {
    if (auto menu = sidebar_.groupMenu(index.row())) {
      // exec blocks until the menu closes, so the owning pointer keeps the menu alive for as long
      // as it is shown.
      menu->exec(viewport()->mapToGlobal(position));
    }
  }

  EditorModel& model_;
  Sidebar& sidebar_;
};

}  // namespace

// model_ is declared before rows_ and so is initialised first, which the list model's construction
// relies on.
Sidebar::Sidebar(ModelBridge& bridge, QWidget* parent)
    : QWidget(parent), model_(bridge.model()), rows_(new GroupListModel(model_, this)) {
  view_ = new GroupListView(model_, *this);
  view_->setModel(rows_);
  // A view does not own its delegate, so the delegate gets the view as parent to be deleted with
  // it.
  view_->setItemDelegate(new GroupRowDelegate(view_));
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setAcceptDrops(true);
  view_->setDropIndicatorShown(true);
  // The list receives drags but starts none, so groups cannot be dragged themselves.
  view_->setDragDropMode(QAbstractItemView::DropOnly);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setObjectName(QStringLiteral("groupList"));
  view_->setAccessibleName(QStringLiteral("Gruppen"));
  view_->setBackgroundRole(QPalette::Window);

  newGroup_ = new QToolButton(this);
  newGroup_->setText(QStringLiteral("Neue Gruppe …"));
  newGroup_->setIcon(editorIcon(EditorIcon::newEntry));
  newGroup_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  newGroup_->setAutoRaise(true);
  textStyles::setTextColor(*newGroup_, textStyles::secondary(palette()));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 6);
  layout->setSpacing(2);
  layout->addWidget(view_, 1);
  layout->addWidget(newGroup_, 0, Qt::AlignLeft);
  setMinimumWidth(170);

  connect(newGroup_, &QToolButton::clicked, this, &Sidebar::newGroupRequested);
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // During refresh the current row moves because the filter changed; passing that on
            // would set the filter again from within its own update.
            if (syncing_ || !current.isValid()) {
              return;
            }
            // A row without a filter of its own leaves the current filter as it is.
            if (const auto filter = rows_->filterAt(current.row())) {
              model_.setFilter(*filter);
            }
          });
  connect(&bridge, &ModelBridge::documentChanged, this, &Sidebar::refresh);
  connect(&bridge, &ModelBridge::filterChanged, this, &Sidebar::refresh);
  refresh();
}

Sidebar::~Sidebar() = default;

void Sidebar::setDragSource(const QObject* source) {
  dragSource_ = source;
}

// The source is compared by address, and until setDragSource has been called each drag is refused.
// A drag that carries no entry IDs is refused too.
bool Sidebar::takesDrag(const QMimeData& dragged, const QObject* source, int row) const {
  if (!dragSource_ || source != dragSource_ || draggedEntryIDs(dragged).empty()) {
    return false;
  }
  if (row < 0) {
    return true;  // entering the list: the row decides while moving
  }
  const std::optional<GroupFilter> target = rows_->filterAt(row);
  // The row for all entries is no destination, as it names neither a group nor the lack of one.
  return target && target->kind != GroupFilter::Kind::all;
}

// Row -1 passes takesDrag but is refused here, because a drop needs a definite target. False means
// that nothing was moved.
bool Sidebar::dropEntries(const QMimeData& dragged, const QObject* source, int row) {
  if (row < 0 || !takesDrag(dragged, source, row)) {
    return false;
  }
  // takesDrag has just found a filter for this row, so there is a value to dereference.
  const GroupFilter target = *rows_->filterAt(row);
  // Left empty for a target that is not a group, which moves the entries out of their groups; for
  // a group row it carries that group's ID.
  std::optional<std::string> group;
  if (target.kind == GroupFilter::Kind::group) {
    group = target.groupID;
  }
  model_.move(draggedEntryIDs(dragged), group);
  return true;
}

// The caller owns the menu. ID and title are copied into the actions, so a later change of the
// rows cannot redirect them to another group.
std::unique_ptr<QMenu> Sidebar::groupMenu(int row) {
  const std::optional<SnippetGroup> group = rows_->groupAt(row);
  if (!group) {
    return nullptr;
  }
  auto menu = std::make_unique<QMenu>();
  const QString id = QString::fromStdString(group->id);
  const QString title = QString::fromStdString(group->title);
  menu->addAction(QStringLiteral("Umbenennen …"), this,
                  [this, id, title] { Q_EMIT renameRequested(id, title); });
  QAction* remove = menu->addAction(QStringLiteral("Gruppe löschen"));
  remove->setIcon(editorIcon(EditorIcon::remove));
  const std::string groupID = group->id;
  connect(remove, &QAction::triggered, this, [this, groupID] { model_.deleteGroup(groupID); });
  return menu;
}

// The rows must be rebuilt before the selection, because the filter's row number depends on the
// new list. The flag spans both steps.
void Sidebar::refresh() {
  syncing_ = true;
  rows_->refresh();
  selectCurrentFilter();
  syncing_ = false;
}

void Sidebar::selectCurrentFilter() {
  const int row = rows_->rowOf(model_.filter());
  if (row >= 0) {
    view_->setCurrentIndex(rows_->index(row));
  } else {
    // The filter may have no row of its own; then nothing stays highlighted that would suggest
    // another filter.
    view_->clearSelection();
  }
}

}  // namespace textorra::app::editor
