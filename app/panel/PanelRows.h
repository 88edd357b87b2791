#pragma once

// The picker's rows as a Qt list model over PanelModel: what each row shows, its
// accessible name (the title) and description, and whether it is the selected one.
// Rebuilt only when the model's rows change; every value is made when the list asks for
// it, so a keystroke over thousands of entries costs only the rows on screen, and from the
// start of the entry's texts only, so a long one costs no more than a short one.

#include <QAbstractListModel>
#include <optional>
#include <string>
#include <string_view>

#include "core/picker/PanelModel.h"

namespace textorra::app {

class PanelRows final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    DetailRole = Qt::UserRole + 1,
    BadgeRole,     // the badge text, or nothing
    ShortcutRole,  // "Strg+1" …, or nothing
    SelectedRole,  // bool
  };

  // `model` must outlive the rows.
  PanelRows(PanelModel& model, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  // The title of the session's entry with `id`, for the placeholders that pull it in.
  std::optional<std::string> titleOf(std::string_view id) const;
  void resetRows();
  void refreshAll();
  void selectionChanged();

  PanelModel& model_;
  std::optional<PanelModel::Row> selected_;
};

}  // namespace textorra::app
