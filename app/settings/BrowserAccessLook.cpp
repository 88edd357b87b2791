#include "app/settings/BrowserAccessLook.h"

#include "app/shell/TextStyles.h"

namespace textorra::app {

BrowserAccessLook browserAccessLook(const AutomationStatus& status, bool asking,
                                    const std::optional<std::string>& notStarted) {
  BrowserAccessLook look;
  // Said until the next request, or until the browser runs after all.
  if (notStarted && !asking && status.kind() == AutomationStatus::Kind::notRunning) {
    look.failure = QStringLiteral("„") + QString::fromStdString(*notStarted) +
                   QStringLiteral("“ konnte nicht gestartet werden.");
  }
  look.statusText = QString::fromStdString(status.userMessage());
  switch (status.kind()) {
    case AutomationStatus::Kind::granted:
      look.granted = true;
      break;
    case AutomationStatus::Kind::denied:
      // This desktop has no settings page where a refusal could be undone (nor does it
      // refuse), so there is no way to offer.
      break;
    case AutomationStatus::Kind::notDetermined:
    case AutomationStatus::Kind::notRunning:
    case AutomationStatus::Kind::unknown:
      look.control = BrowserAccessLook::Control::request;
      look.buttonTitle =
          asking ? QStringLiteral("Warte auf Antwort …") : QStringLiteral("Erlauben …");
      look.buttonEnabled = !asking;
      break;
  }
  return look;
}

QColor grantedColor(const QPalette& palette) {
  return textStyles::legible(palette.color(QPalette::Window).lightnessF() < 0.5
                                 ? QColor(48, 209, 88)
                                 : QColor(36, 138, 61),
                             palette);
}

}  // namespace textorra::app
