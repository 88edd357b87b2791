#pragma once

// A settings file that could not be read was moved aside at start and the settings began
// anew: the user is told once, with where the old file lies, as the file found at the next
// start is sound again.

#include <QMessageBox>
#include <QString>
#include <filesystem>
#include <memory>

namespace textorra::app {

struct SettingsResetTexts {
  QString title;
  QString text;
  QString detail;
};

// `leftValues`: some values of the damaged file could be read and were kept.
SettingsResetTexts settingsResetTexts(const std::filesystem::path& damagedCopy, bool leftValues);

// Shows the notice on its own, without blocking; closing it hides it.
std::unique_ptr<QMessageBox> tellSettingsReset(const std::filesystem::path& damagedCopy,
                                               bool leftValues);

}  // namespace textorra::app
