#pragma once

// Key sequences of our own windows and menus as the user reads them, with German key names
// whatever the session's language: "Strg+E", "Strg+Umschalt+Z", "Strg+Leertaste". The same
// names the global shortcuts are shown with.

#include <QKeySequence>
#include <string>

namespace textorra::app {

// Chords are joined with ", "; an empty sequence gives an empty text.
std::string keyText(const QKeySequence& keys);

}  // namespace textorra::app
