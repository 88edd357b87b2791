/*
 * Connects the two global shortcuts to replaceable callbacks and explains in German why one does
 * not fire. Key-downs arrive through handlers registered with the shortcut center, which also
 * holds all shortcut state; the queries read it anew on each call. Each change the center signals
 * is checked for a failure, which goes to the log with the same text that the settings show.
 */
#include "app/shell/HotkeyService.h"

#include <QLoggingCategory>
#include <QString>

namespace textorra::app {

namespace {

Q_LOGGING_CATEGORY(lcHotkeyService, "textorra.shell.hotkeys")

using platform::ShortcutName;
using platform::ShortcutState;

const ShortcutName* nameOf(const std::string& rawName) {
  for (const ShortcutName* name : {&ShortcutName::openPanel, &ShortcutName::fillForm}) {
    if (name->rawName == rawName) {
      return name;
    }
  }
  // The center's signal carries raw names as plain strings; one that is neither shortcut gives
  // null, and logFailure ignores it.
  return nullptr;
}

std::string problemText(platform::HotkeyFailure failure) {
  switch (failure) {
    case platform::HotkeyFailure::takenByAnotherApplication:
      return "Ein anderes Programm benutzt dieses Tastenkürzel schon.";
    case platform::HotkeyFailure::keyNotOnKeyboard:
      return "Diese Taste gibt es in der aktuellen Tastaturbelegung nicht.";
    case platform::HotkeyFailure::unavailable:
      break;
  }
  return "Globale Tastenkürzel sind auf diesem Desktop nicht verfügbar.";
}

}  // namespace

HotkeyService::HotkeyService(platform::ShortcutCenter& shortcuts) : shortcuts_(shortcuts) {
  logging_ =
      shortcuts_.changed.connect([this](const std::string& rawName) { logFailure(rawName); });
  // The handlers look the callbacks up at each press, so callbacks set later count.
  shortcuts_.onKeyDown(ShortcutName::openPanel, [this] {
    if (onPress) {
      // Runs a copy, because the callback may assign or clear onPress while it runs, which would
      // otherwise destroy the function being executed.
      const auto callback = onPress;
      callback();
    }
  });
  shortcuts_.onKeyDown(ShortcutName::fillForm, [this] {
    if (onFillForm) {
      const auto callback = onFillForm;
      callback();
    }
  });
}

HotkeyService::~HotkeyService() {
  // The signal goes first, so nothing emitted while the handlers are being replaced reaches
  // logFailure. The handlers capture `this`, so empty ones must take their place before the object
  // is gone.
  logging_.disconnect();
  shortcuts_.onKeyDown(ShortcutName::openPanel, {});
  shortcuts_.onKeyDown(ShortcutName::fillForm, {});
}

std::optional<std::string> HotkeyService::description(const ShortcutName& name) const {
  const auto shortcut = shortcuts_.shortcut(name);
  if (!shortcut) {
    return std::nullopt;
  }
  return platform::description(*shortcut);
}

std::optional<std::string> HotkeyService::problem(const ShortcutName& name) const {
  const auto failure = shortcuts_.failure(name);
  // A recorded reason alone is not enough: the state must be failed too, so a paused or cleared
  // shortcut reports no problem.
  if (shortcuts_.state(name) != ShortcutState::failed || !failure) {
    return std::nullopt;
  }
  return problemText(*failure);
}

void HotkeyService::logFailure(const std::string& rawName) const {
  const ShortcutName* name = nameOf(rawName);
  if (name == nullptr) {
    return;
  }
  if (const auto text = problem(*name)) {
    qCWarning(lcHotkeyService).noquote()
        << "shortcut" << QString::fromStdString(rawName)
        << "does not fire:" << QString::fromStdString(*description(*name)) << "-"
        << QString::fromStdString(*text);
  }
}

}  // namespace textorra::app
