#pragma once

// The sidebar's rows: "Alle Einträge", "Ohne Gruppe" while it has entries or is chosen,
// the header "Gruppen", then one row per group, each with its entry count.

#include <QAbstractListModel>
#include <optional>
#include <vector>

#include "core/editor/EditorModel.h"

namespace textorra::app::editor {

class GroupListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { countRole = Qt::UserRole + 1, headerRole };

  explicit GroupListModel(EditorModel& model, QObject* parent = nullptr);

  void refresh();
  // The filter a row stands for; none for the header.
  std::optional<GroupFilter> filterAt(int row) const;
  int rowOf(const GroupFilter& filter) const;
  // The group of a group row.
  std::optional<SnippetGroup> groupAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Row {
    std::optional<GroupFilter> filter;  // none: the section header
    QString title;
    std::size_t count = 0;
  };

  EditorModel& model_;
  std::vector<Row> rows_;
};

}  // namespace textorra::app::editor
