#pragma once

// The picker's symbols: the desktop theme's icon where a standard name exists, else one we
// paint, so no symbol is ever an empty square.

#include <QColor>
#include <QIcon>

namespace textorra::app::panelIcons {

QIcon search(const QColor& color);
QIcon warning(const QColor& color);
QIcon lock(const QColor& color);
// The assistant's symbol: three four-pointed stars.
QIcon sparkles(const QColor& color);
QIcon form(const QColor& color);

}  // namespace textorra::app::panelIcons
