#pragma once

#include <QAbstractListModel>
#include <optional>
#include <string>

#include "core/matching/SnippetIndex.h"

namespace textorra::app {

// What a form-fill row's entry chooser offers: "—" for no entry, then every entry's title
// in the given order. One list serves every row of the window, so a form of forty fields
// over thousands of entries holds the titles once.
class EntryChoices final : public QAbstractListModel {
  Q_OBJECT

 public:
  // `snippets` must outlive the list and must not change while it lives.
  EntryChoices(const SnippetIndex& snippets, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The entry id a choice stands for; none for "—" and for rows out of range.
  std::optional<std::string> idAt(int row) const;
  // The choice showing `id`: 0 for none, else the first entry with that id; -1 when no
  // entry has it.
  int rowOf(const std::optional<std::string>& id) const;
  // The first entry with `id`; null for none or an unknown id.
  const Snippet* snippet(const std::optional<std::string>& id) const;

 private:
  const SnippetIndex& snippets_;
};

}  // namespace textorra::app
