/*
 * Keeps a snapshot of the editor model's visible entries and answers the view from it, so row
 * numbers hold until the next refresh. A hash from id to row serves the opposite lookup and is
 * rebuilt together with the rows. Subtitles are worked out on request from the current filter. For
 * a drag, mimeData joins the ids with line breaks and draggedEntryIDs splits them again on the
 * receiving side.
 */
#include "app/editor/EntryListModel.h"

#include <QMimeData>
#include <algorithm>

#include "app/shell/QtText.h"
#include "app/shell/ValuePreview.h"

namespace textorra::app::editor {

// With all entries listed, the group „Mail“ and the first line "Hallo" give "Mail · Hallo". Under
// another filter, or when no group title is found, the line stands alone and may be empty.
std::string entrySubtitle(const EditorModel& model, const Snippet& snippet) {
  // Bounded: the row is painted again and again, whatever the length of the value.
  const std::string firstLine = valuePreview::firstMaskedLine(snippet).value_or("");
  if (model.filter().kind == GroupFilter::Kind::all) {
    if (const auto group = model.groupTitle(snippet.group)) {
      return valuePreview::bounded(*group) + " · " + firstLine;
    }
  }
  return firstLine;
}

std::set<std::string> draggedEntryIDs(const QMimeData& data) {
  std::set<std::string> ids;
  if (!data.hasFormat(QLatin1String(entryIDsMimeType))) {
    return ids;
  }
  const QStringList lines =
      QString::fromUtf8(data.data(QLatin1String(entryIDsMimeType))).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    // Splitting empty data yields one empty string, which must not count as an id.
    if (!line.isEmpty()) {
      ids.insert(line.toStdString());
    }
  }
  return ids;
}

EntryListModel::EntryListModel(EditorModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model) {
  refresh();
}

// Rows count as the same when the ids match in number and order. Then no reset is needed, the view
// keeps its selection and scroll position, and `rowByID_` remains correct; the references are
// still replaced, since they may lead to new contents.
void EntryListModel::refresh() {
  std::vector<SnippetRef> next = model_.visibleSnippets();
  const bool sameRows =
      next.size() == rows_.size() &&
      std::equal(next.begin(), next.end(), rows_.begin(),
                 [](const SnippetRef& a, const SnippetRef& b) { return a->id == b->id; });
  if (sameRows) {
    rows_ = std::move(next);
    // Without rows the last index would be -1.
    if (!rows_.empty()) {
      Q_EMIT dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    }
    return;
  }
  // Rows and hash change between begin and end of the reset, so a view never meets one without the
  // other.
  beginResetModel();
  rows_ = std::move(next);
  rowByID_.clear();
  rowByID_.reserve(static_cast<qsizetype>(rows_.size()));
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    rowByID_.insert(toQString(rows_[row]->id), static_cast<int>(row));
  }
  endResetModel();
}

// An empty string stands for a row out of range.
std::string EntryListModel::idAt(int row) const {
  if (row < 0 || row >= rowCount()) {
    return {};
  }
  return rows_[static_cast<std::size_t>(row)]->id;
}

int EntryListModel::rowOf(const std::string& id) const {
  return rowByID_.value(toQString(id), -1);
}

// The list is flat, so a valid parent has no children.
int EntryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return {};
  }
  const Snippet& snippet = *rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      // Only the empty string counts as untitled; blanks are shown as they are.
      return snippet.title.empty() ? QStringLiteral("Ohne Titel")
                                   : toQString(valuePreview::bounded(snippet.title));
    case subtitleRole:
      return toQString(entrySubtitle(model_, snippet));
    case idRole:
      return toQString(snippet.id);
    default:
      return {};
  }
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList EntryListModel::mimeTypes() const {
  return {QLatin1String(entryIDsMimeType), QStringLiteral("text/plain")};
}

QMimeData* EntryListModel::mimeData(const QModelIndexList& indexes) const {
  // A selection arrives in no dependable order; sorting makes rows picked as 5, then 2, leave as
  // 2, 5.
  QModelIndexList sorted = indexes;
  std::sort(sorted.begin(), sorted.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList ids;
  for (const QModelIndex& index : sorted) {
    if (index.isValid() && index.row() < rowCount()) {
      ids.append(toQString(rows_[static_cast<std::size_t>(index.row())]->id));
    }
  }
  // The caller takes ownership, as Qt's drag code does.
  auto* data = new QMimeData;
  const QString joined = ids.join(QLatin1Char('\n'));
  data->setData(QLatin1String(entryIDsMimeType), joined.toUtf8());
  // Another application receives the ids as plain text.
  data->setText(joined);
  return data;
}

Qt::DropActions EntryListModel::supportedDragActions() const {
  // Only ever copied: a drag never removes rows from the list.
  return Qt::CopyAction;
}

}  // namespace textorra::app::editor
