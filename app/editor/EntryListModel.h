#pragma once

// The entry list's rows: the model's visible entries, each with its title and the
// one-line subtitle. Dragged rows carry their ids as plain text and, for our own drop
// targets, in a type of their own.

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

#include "core/editor/EditorModel.h"

class QMimeData;

namespace textorra::app::editor {

// The type that marks a drag as coming from our own entry list.
inline constexpr char entryIDsMimeType[] = "application/x-textorra-entry-ids";

// The second line of an entry row: the first non-empty line of its masked value, after
// the group's title when all entries are listed; each longer than a screen's line is cut
// (ValuePreview).
std::string entrySubtitle(const EditorModel& model, const Snippet& snippet);

// The entry ids a drag from our own list carries; empty for any other drag.
std::set<std::string> draggedEntryIDs(const QMimeData& data);

class EntryListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { idRole = Qt::UserRole + 1, subtitleRole };

  explicit EntryListModel(EditorModel& model, QObject* parent = nullptr);

  // Takes up the model's visible entries: keeps the rows when only their contents
  // changed, otherwise resets.
  void refresh();
  std::string idAt(int row) const;
  // -1 when the entry is not listed.
  int rowOf(const std::string& id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;

 private:
  EditorModel& model_;
  std::vector<SnippetRef> rows_;
  QHash<QString, int> rowByID_;
};

}  // namespace textorra::app::editor
