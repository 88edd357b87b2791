#pragma once

// The entry column: one row per visible entry (title and subtitle), several selectable,
// kept in step with the model's selection; rows drag their ids; the context menu and
// the delete key act on the entries as the window decides.

#include <QListView>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/editor/EditorModel.h"

class QMenu;

namespace textorra::app::editor {

class EntryListModel;
class ModelBridge;

class EntryList : public QListView {
  Q_OBJECT

 public:
  EntryList(ModelBridge& bridge, QWidget* parent = nullptr);

  EntryListModel& rows() const { return *rows_; }
  // The context menu of the entry `id`: it acts on the selection when that holds the
  // entry, otherwise on the entry alone; the selection stays as it is.
  std::unique_ptr<QMenu> entryMenu(const std::string& id);

 Q_SIGNALS:
  // Asks the window to delete these entries (at once, or after asking).
  void deleteRequested(const std::set<std::string>& ids);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // By mouse for the entry under the pointer; by keyboard (Menu key) for the current one.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // `position` in the viewport; none: below the entry.
  void showMenuAt(const QModelIndex& index, std::optional<QPoint> position);
  void refreshRows();
  void showModelSelection();
  void takeViewSelection();

  EditorModel& model_;
  EntryListModel* rows_;
  bool syncing_ = false;
};

}  // namespace textorra::app::editor
