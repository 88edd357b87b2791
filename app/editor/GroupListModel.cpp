/*
 * Builds the sidebar's rows in a fixed order and translates between row numbers and group filters.
 * Titles and counts are a snapshot: nothing here listens to the editor model, so refresh has to be
 * called after a change. The header is the one row without a filter, and that absence decides how
 * data and flags treat it.
 */
#include "app/editor/GroupListModel.h"

#include <QFont>

#include "app/editor/EditorLook.h"

namespace textorra::app::editor {

GroupListModel::GroupListModel(EditorModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model) {
  refresh();
}

// Row numbers shift with the ungrouped row: without it the header is row 1 and the first group row
// 2, with it they are 2 and 3. Callers therefore look rows up instead of assuming positions.
void GroupListModel::refresh() {
  std::vector<Row> rows;
  rows.push_back(
      {GroupFilter::all(), QStringLiteral("Alle Einträge"), model_.count(GroupFilter::all())});
  const std::size_t ungrouped = model_.count(GroupFilter::ungrouped());
  if (ungrouped > 0 || model_.filter().kind == GroupFilter::Kind::ungrouped) {
    rows.push_back({GroupFilter::ungrouped(), QStringLiteral("Ohne Gruppe"), ungrouped});
  }
  rows.push_back({std::nullopt, QStringLiteral("Gruppen"), 0});
  for (const SnippetGroup& group : model_.document().groups) {
    const GroupFilter filter = GroupFilter::group(group.id);
    rows.push_back({filter, QString::fromStdString(group.title), model_.count(filter)});
  }
  // A reset drops a view's selection, which can be found again through rowOf.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

std::optional<GroupFilter> GroupListModel::filterAt(int row) const {
  if (row < 0 || row >= rowCount()) {
    return std::nullopt;
  }
  return rows_[static_cast<std::size_t>(row)].filter;
}

// The header never matches, because an empty optional equals no filter. A filter without a row,
// such as that of a removed group, gives -1.
int GroupListModel::rowOf(const GroupFilter& filter) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].filter == filter) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

// Looks the group up in the current document, not in the snapshot: the title is up to date, and a
// group removed since the last refresh gives none.
std::optional<SnippetGroup> GroupListModel::groupAt(int row) const {
  const std::optional<GroupFilter> filter = filterAt(row);
  if (!filter || filter->kind != GroupFilter::Kind::group) {
    return std::nullopt;
  }
  for (const SnippetGroup& group : model_.document().groups) {
    if (group.id == filter->groupID) {
      return group;
    }
  }
  return std::nullopt;
}

int GroupListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return row.title;
    case Qt::AccessibleTextRole:
      // Reads the count along with the title, as in "Mail, 3"; the header has no count to read.
      return row.filter ? QStringLiteral("%1, %2").arg(row.title).arg(row.count) : row.title;
    case Qt::DecorationRole:
      if (!row.filter) {
        return {};
      }
      switch (row.filter->kind) {
        case GroupFilter::Kind::all:
          return editorIcon(EditorIcon::allEntries);
        case GroupFilter::Kind::ungrouped:
          return editorIcon(EditorIcon::ungrouped);
        case GroupFilter::Kind::group:
          return editorIcon(EditorIcon::group);
      }
      return {};
    case countRole:
      return row.filter ? QVariant(static_cast<qulonglong>(row.count)) : QVariant();
    case headerRole:
      return !row.filter;
    default:
      return {};
  }
}

// The header stays enabled but cannot be selected. "Alle Einträge" refuses drops because it is no
// place an entry can be moved to, unlike a group or "Ohne Gruppe".
Qt::ItemFlags GroupListModel::flags(const QModelIndex& index) const {
  const std::optional<GroupFilter> filter = filterAt(index.row());
  if (!filter) {
    return Qt::ItemIsEnabled;
  }
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (filter->kind != GroupFilter::Kind::all) {
    flags |= Qt::ItemIsDropEnabled;
  }
  return flags;
}

}  // namespace textorra::app::editor
