#include "app/shell/KeyNames.h"

#include "platform/input/QtKeyEvents.h"
#include "platform/input/Shortcut.h"

namespace textorra::app {

std::string keyText(const QKeySequence& keys) {
  std::string text;
  for (int index = 0; index < keys.count(); ++index) {
    const QKeyCombination chord = keys[static_cast<uint>(index)];
    if (!text.empty()) {
      text += ", ";
    }
    // Qt's own names follow the translation it has loaded, English where it has none.
    if (const auto shortcut =
            platform::QtKeyEvents::shortcut(chord.key(), 0, chord.keyboardModifiers())) {
      text += platform::description(*shortcut);
    } else {
      text += QKeySequence(chord).toString(QKeySequence::NativeText).toStdString();
    }
  }
  return text;
}

}  // namespace textorra::app
