#pragma once

// What the assistant tab does, without widgets: the consent to sending field descriptions,
// the API key in the keyring and the switch for the assistant's suggestions. The key is
// never kept here: it goes from the field to the keyring, and only whether one is stored
// is known. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "core/observe/Signal.h"
#include "core/seams/Clock.h"
#include "core/seams/KeychainBackend.h"
#include "core/services/AppSettings.h"
#include "core/services/Deadline.h"
#include "core/store/KeyringAccess.h"

namespace textorra::app {

class TavoSettingsModel {
 public:
  static constexpr std::string_view kSaved = "Gespeichert.";
  static constexpr std::string_view kSaveFailed =
      "Konnte nicht im Schlüsselbund gespeichert werden.";
  static constexpr std::string_view kRemoved = "Schlüssel entfernt.";
  static constexpr std::string_view kRemoveFailed =
      "Konnte nicht aus dem Schlüsselbund entfernt werden.";
  static constexpr std::string_view kReadFailed =
      "Der Schlüsselbund ist gesperrt oder nicht erreichbar.";

  // Each must outlive the model. `timeZone` is for the consent date (empty: the system's).
  // Given `keyring`, the keyring is asked off the main thread within its bounded wait, and
  // the answers arrive later; without it `keychain` is called right away.
  TavoSettingsModel(AppSettings& settings, KeychainBackend& keychain, const Clock& clock,
                    std::string timeZone = {}, KeyringAccess* keyring = nullptr);
  TavoSettingsModel(const TavoSettingsModel&) = delete;
  TavoSettingsModel& operator=(const TavoSettingsModel&) = delete;

  // Reads again whether a key is stored; run whenever the tab comes on screen. A keyring
  // that cannot be read is a status, never a silent "no key".
  void refresh();

  bool hasKey() const { return hasKey_; }
  // The result line of the last save or removal (or the failed read); empty at first.
  std::string status() const;

  // Whether `typed` holds anything but white space.
  static bool canSave(std::string_view typed);
  // Stores `typed` without its surrounding white space; true when it was stored right away.
  // `keyStored` follows a stored key (the field is then emptied, so the key stays nowhere
  // but in the keyring). Nothing happens for a blank text, nor while the keyring is still
  // busy with the last save or removal.
  bool save(std::string_view typed);
  void remove();
  // A save or removal waits for the keyring.
  bool isBusy() const { return writing_.has_value(); }

  bool hasConsent() const { return settings_.hasTavoConsent(); }
  void giveConsent();
  void withdrawConsent();
  // "Eingewilligt am " and the date; absent without consent.
  std::optional<std::string> consentText() const;

  bool suggestionsEnabled() const { return *settings_.tavoEnabled; }
  void setSuggestionsEnabled(bool on);
  // The switch is usable only with consent and a key.
  bool canSwitch() const { return hasConsent() && hasKey_; }
  // The line under the switch.
  std::string toggleHint() const;

  // Emitted after every change of what the tab shows, the settings' own included.
  Signal<> changed;
  Signal<> keyStored;

 private:
  // What a read tells of the key, its value left on the keyring's side.
  struct KeyState {
    bool hasKey = false;
    bool failed = false;
  };
  static KeyState readKeyState(KeychainBackend& keychain);
  bool readHasKey();
  void take(const KeyState& state);

  AppSettings& settings_;
  KeychainBackend& keychain_;
  const Clock& clock_;
  std::string timeZone_;
  bool hasKey_ = false;
  bool readFailed_ = false;
  std::string status_;
  KeyringAccess* keyring_ = nullptr;
  PendingCompletion reading_;
  std::optional<PendingCompletion> writing_;
  Connection consentChanges_;
  Connection switchChanges_;
};

}  // namespace textorra::app
