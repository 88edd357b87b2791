/*
 * Builds the German texts of the reset notice and shows them in a message box. The texts are made
 * apart from the box, so they can be had without opening a window.
 */
#include "app/main/SettingsResetNotice.h"

namespace textorra::app {

SettingsResetTexts settingsResetTexts(const std::filesystem::path& damagedCopy, bool leftValues) {
  return {
      .title = QStringLiteral("Einstellungen zurückgesetzt"),
      .text = leftValues ? QStringLiteral("Die Einstellungsdatei war beschädigt. Was sich nicht "
                                          "lesen ließ, wurde zurückgesetzt.")
                         : QStringLiteral("Die Einstellungsdatei war beschädigt. Alle "
                                          "Einstellungen wurden zurückgesetzt."),
      .detail = QStringLiteral("Die alte Datei liegt unter „%1“.")
                    .arg(QString::fromStdString(damagedCopy.string())),
  };
}

// The caller owns the box, which has no parent: dropping the returned pointer destroys it and
// takes the notice off the screen at once.
std::unique_ptr<QMessageBox> tellSettingsReset(const std::filesystem::path& damagedCopy,
                                               bool leftValues) {
  const SettingsResetTexts texts = settingsResetTexts(damagedCopy, leftValues);
  auto box = std::make_unique<QMessageBox>(QMessageBox::Information, texts.title, texts.text,
                                           QMessageBox::Ok);
  box->setObjectName(QStringLiteral("settingsResetNotice"));
  box->setInformativeText(texts.detail);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Set before show(), since Qt applies a changed modality to a visible window only once it is
  // hidden and shown again.
  box->setWindowModality(Qt::NonModal);
  box->show();
  return box;
}

}  // namespace textorra::app
