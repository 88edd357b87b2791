/*
 * Presents the snippet index as a flat list with one extra row in front. Row 0 stands for no
 * entry, so the entry at position n is at row n + 1, and the lookups in both directions keep to
 * that shift.
 */
#include "app/forms/EntryChoices.h"

#include <algorithm>

#include "app/forms/FormFillTexts.h"

namespace textorra::app {

EntryChoices::EntryChoices(const SnippetIndex& snippets, QObject* parent)
    : QAbstractListModel(parent), snippets_(snippets) {}

// A list has no children, so a valid parent gets 0 rows.
int EntryChoices::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(snippets_.size()) + 1;
}

QVariant EntryChoices::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
    return {};
  }
  if (index.row() == 0) {
    return QString::fromUtf8(formFillTexts::noEntry);
  }
  return QString::fromStdString(
      snippets_[static_cast<std::size_t>(index.row() - 1)].snippet().title);
}

std::optional<std::string> EntryChoices::idAt(int row) const {
  if (row <= 0 || row >= rowCount()) {
    return std::nullopt;
  }
  return snippets_[static_cast<std::size_t>(row - 1)].snippet().id;
}

int EntryChoices::rowOf(const std::optional<std::string>& id) const {
  if (!id) {
    return 0;
  }
  std::optional<std::size_t> first;
  // Takes the lowest position whatever order they are visited in: positions 7 and 4 give 4, hence
  // row 5.
  snippets_.forEachPosition(
      *id, [&](std::size_t position) { first = std::min(first.value_or(position), position); });
  return first ? static_cast<int>(*first) + 1 : -1;
}

const Snippet* EntryChoices::snippet(const std::optional<std::string>& id) const {
  const int row = rowOf(id);
  // Row 0 (no entry) and -1 (unknown id) both end as null.
  return row > 0 ? &snippets_[static_cast<std::size_t>(row - 1)].snippet() : nullptr;
}

}  // namespace textorra::app
