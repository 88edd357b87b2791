#pragma once

// The import sheet's list: one row per candidate with its tick box, title, marks ("schon
// vorhanden", "Makros prüfen"), value on one line and abbreviation. A click anywhere on a
// row or the space bar switches its tick.

#include <QAbstractListModel>
#include <QListView>

#include "app/editor/ImportSheetModel.h"

namespace textorra::app::editor {

class ImportCandidateRows : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    valueRole = Qt::UserRole + 1,  // the value on one line
    abbreviationRole,              // "Kürzel: …", or empty
    hasAbbreviationRole,           // bool: the row shows the line "Kürzel: …"
    duplicateRole,                 // bool
    macrosRole,                    // bool: untranslated macros are left
  };

  // `sheet` must outlive the rows.
  ImportCandidateRows(ImportSheetModel& sheet, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The document changed: the duplicate marks may have too.
  void refreshMarks();

 Q_SIGNALS:
  void ticksChanged();

 private:
  ImportSheetModel& sheet_;
};

class ImportCandidateList : public QListView {
  Q_OBJECT

 public:
  ImportCandidateList(ImportCandidateRows& rows, QWidget* parent = nullptr);
};

}  // namespace textorra::app::editor
