#pragma once

class QCoreApplication;

namespace textorra::app {

// Installs Qt's own German texts (standard buttons, dialogs, context menus of text fields)
// on `application`, whatever the system's language: the interface is German throughout.
// False when the system has no German Qt translation; Qt's English texts stay then.
bool installGermanQtTexts(QCoreApplication& application);

}  // namespace textorra::app
