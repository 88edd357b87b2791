/*
 * Serves the picker's rows to a Qt view straight from PanelModel, holding no copy of the entries.
 * Model signals arrive through bridges and become Qt notifications: new items reset the list,
 * changed badges or group titles refresh every row, and a moved selection refreshes the rows it
 * left and reached. The view then calls data again for what it needs. The one piece of state kept
 * here is the last known selection, since the model reports only the new one.
 */
#include "app/panel/PanelRows.h"

#include "app/panel/PanelAccessibility.h"
#include "app/panel/PanelTexts.h"
#include "app/shell/SignalBridge.h"
#include "app/shell/ValuePreview.h"

namespace textorra::app {

PanelRows::PanelRows(PanelModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model), selected_(model.selectedIndex()) {
  connect(bridge(model.itemsChanged(), this), &SignalBridge::changed, this, &PanelRows::resetRows);
  connect(bridge(model.badgesChanged(), this), &SignalBridge::changed, this,
          &PanelRows::refreshAll);
  connect(bridge(model.groupTitlesChanged(), this), &SignalBridge::changed, this,
          &PanelRows::refreshAll);
  connect(bridge(model.selectedIndexChanged(), this), &SignalBridge::changed, this,
          &PanelRows::selectionChanged);
}

int PanelRows::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(model_.items().size());
}

QVariant PanelRows::data(const QModelIndex& index, int role) const {
  const auto& items = model_.items();
  if (!index.isValid() || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= items.size()) {
    return {};
  }
  const Snippet& snippet = items[static_cast<std::size_t>(index.row())].snippet();
  // Called only by the roles that need it. Empty both when the entry has no badge and when its
  // value can't be given as a percentage.
  const auto badge = [&]() -> std::optional<std::int64_t> {
    const auto found = model_.badges().find(snippet.id);
    return found == model_.badges().end() ? std::nullopt : panelTexts::badgePercent(found->second);
  };
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return QString::fromStdString(valuePreview::bounded(snippet.title));
    case DetailRole:
      return QString::fromStdString(panelTexts::detailLine(model_.groupTitle(snippet), snippet));
    case BadgeRole: {
      const auto percent = badge();
      return percent ? QVariant(QString::fromStdString(panelTexts::badgeText(*percent)))
                     : QVariant();
    }
    case ShortcutRole: {
      const auto shortcut = panelTexts::shortcutText(index.row());
      return shortcut ? QVariant(QString::fromStdString(*shortcut)) : QVariant();
    }
    case SelectedRole:
      // Compares an optional with a row, so without a selection the answer is false for every row.
      return model_.selectedIndex() == PanelModel::Row{index.row()};
    case Qt::AccessibleTextRole:
      return QString::fromStdString(valuePreview::bounded(snippet.title));
    case Qt::AccessibleDescriptionRole:
      return QString::fromStdString(panelAccessibility::rowDescription(
          model_.groupTitle(snippet), snippet, badge(), index.row(),
          [this](std::string_view id) { return titleOf(id); }));
    default:
      return {};
  }
}

// Looks through all the session's snippets, not just the listed items, so a title is found even if
// the search has filtered its entry out. If several positions share the id, the first one visited
// wins; an unknown id gives nothing.
std::optional<std::string> PanelRows::titleOf(std::string_view id) const {
  std::optional<std::string> title;
  model_.snippets().forEachPosition(id, [&](std::size_t position) {
    if (!title) {
      title = valuePreview::bounded(model_.snippets()[position].snippet().title);
    }
  });
  return title;
}

void PanelRows::resetRows() {
  beginResetModel();
  // Taken over within the reset, so the next selectionChanged doesn't start from a row number of
  // the old list.
  selected_ = model_.selectedIndex();
  endResetModel();
}

void PanelRows::refreshAll() {
  // An empty list has no valid first or last index to report.
  if (rowCount() > 0) {
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
  }
}

void PanelRows::selectionChanged() {
  // The old and the new row both need a repaint: moving from 2 to 3 reports 2, then 3. Either may
  // be absent, and the remembered one may lie past the end, hence the range check.
  for (const auto row : {selected_, model_.selectedIndex()}) {
    if (row && *row >= 0 && *row < rowCount()) {
      Q_EMIT dataChanged(index(static_cast<int>(*row)), index(static_cast<int>(*row)));
    }
  }
  // Updated last, because the loop still needs the old row.
  selected_ = model_.selectedIndex();
}

}  // namespace textorra::app
