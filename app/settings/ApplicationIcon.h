#pragma once

// The icon the settings show for another application: what its desktop entry names, else a
// neutral application symbol, so that every row of a list of applications lines up.

#include <QColor>
#include <QIcon>
#include <optional>
#include <string>

namespace textorra::app {

// `icon` is a desktop entry's Icon key: an absolute path to an image, or a name in the
// icon theme. `color` draws the neutral symbol where the theme has none.
QIcon applicationIcon(const std::optional<std::string>& icon, const QColor& color);

// The size lists of applications draw their icons at. Themes often carry an application's
// icon in a few fixed sizes only, and a view shifts a row's text by the size an icon really
// has: at this size every theme has them, and the names line up.
inline constexpr int kApplicationIconSize = 16;

}  // namespace textorra::app
