#pragma once

// The group column: chooses the entry list's filter, offers renaming and deleting a
// group, starts a new group, and takes entries dragged from our own entry list into a
// group or out of all groups.

#include <QWidget>
#include <memory>

#include "core/editor/EditorModel.h"

class QListView;
class QMenu;
class QMimeData;
class QToolButton;

namespace textorra::app::editor {

class GroupListModel;
class ModelBridge;

class Sidebar : public QWidget {
  Q_OBJECT

 public:
  Sidebar(ModelBridge& bridge, QWidget* parent = nullptr);
  ~Sidebar() override;

  // Drops are taken only from this object (the entry list), never from elsewhere.
  void setDragSource(const QObject* source);
  // Whether a drag may be dropped on `row` (-1: anywhere yet), and the drop itself: the
  // dragged entries go into the row's group or out of all groups.
  bool takesDrag(const QMimeData& dragged, const QObject* source, int row) const;
  bool dropEntries(const QMimeData& dragged, const QObject* source, int row);
  GroupListModel& rows() const { return *rows_; }
  // The context menu of a group row; none for the other rows.
  std::unique_ptr<QMenu> groupMenu(int row);

 Q_SIGNALS:
  void newGroupRequested();
  void renameRequested(const QString& groupID, const QString& title);

 private:
  void refresh();
  void selectCurrentFilter();

  EditorModel& model_;
  GroupListModel* rows_;
  QListView* view_;
  QToolButton* newGroup_;
  const QObject* dragSource_ = nullptr;
  bool syncing_ = false;
};

}  // namespace textorra::app::editor
