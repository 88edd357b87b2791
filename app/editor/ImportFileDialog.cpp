/*
 * Lets the user choose one existing file and hands its path, or nothing, to a callback, without
 * blocking the caller.
 */
#include "app/editor/ImportFileDialog.h"

#include <QFile>
#include <QFileDialog>

namespace textorra::app::editor {

void ImportFileDialog::pickFile(const std::vector<std::string>& nameFilters, Chosen chosen) {
  auto* dialog = new QFileDialog(&parent_);
  dialog->setObjectName(QStringLiteral("importFileDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // Qt's own dialog: a native GTK dialog would need GLib's event loop, which this program
  // leaves to the accessibility backend.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  QStringList filters;
  for (const std::string& filter : nameFilters) {
    filters << QString::fromStdString(filter);
  }
  dialog->setNameFilters(filters);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // finished is emitted for both outcomes, so `chosen` is called after a cancel too, with an empty
  // optional.
  QObject::connect(
      dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        std::optional<std::filesystem::path> file;
        const QStringList selected = dialog->selectedFiles();
        if (result == QDialog::Accepted && !selected.isEmpty()) {
          // encodeName gives the bytes the file system uses, so that a name with umlauts still
          // leads to its file.
          file = std::filesystem::path(QFile::encodeName(selected.first()).toStdString());
        }
        chosen(std::move(file));
      });
  dialog->open();
}

}  // namespace textorra::app::editor
