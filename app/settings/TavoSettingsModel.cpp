/*
 * Keeps what the assistant tab shows in step with the keyring and the settings. With a keyring
 * access, reads and writes are questions whose answers arrive in callbacks; without one the same
 * steps run directly on the backend. Both ways end in the same key flags and status text, followed
 * by the change signal. A write marks the model busy until its answer, and further saves and
 * removals are ignored meanwhile.
 */
#include "app/settings/TavoSettingsModel.h"

#include "app/settings/ConsentDate.h"
#include "core/store/KeychainError.h"
#include "core/store/KeychainStore.h"
#include "core/text/Unicode.h"

namespace textorra::app {

TavoSettingsModel::TavoSettingsModel(AppSettings& settings, KeychainBackend& keychain,
                                     const Clock& clock, std::string timeZone,
                                     KeyringAccess* keyring)
    : settings_(settings),
      keychain_(keychain),
      clock_(clock),
      timeZone_(std::move(timeZone)),
      keyring_(keyring) {
  // Consent and switch live in the settings, so their setters below emit nothing themselves; the
  // change comes back through these two connections.
  consentChanges_ = settings_.tavoConsentDate.changed.connect(
      [this](const std::optional<double>&) { changed.emit(); });
  switchChanges_ = settings_.tavoEnabled.changed.connect([this](const bool&) { changed.emit(); });
}

// The value is read, not only whether the item exists: a stored empty text is no key.
TavoSettingsModel::KeyState TavoSettingsModel::readKeyState(KeychainBackend& keychain) {
  const KeychainRead read = KeychainStore::apiKey.lookup(keychain);
  // A found key gives {true, false}, a missing or empty one {false, false}, and a failed read
  // {false, true}.
  return {read.result == KeychainRead::Result::found && !read.value.empty(),
          read.result == KeychainRead::Result::failed};
}

bool TavoSettingsModel::readHasKey() {
  take(readKeyState(keychain_));
  return hasKey_;
}

void TavoSettingsModel::take(const KeyState& state) {
  hasKey_ = state.hasKey;
  readFailed_ = state.failed;
}

void TavoSettingsModel::refresh() {
  if (keyring_ == nullptr) {
    readHasKey();
    changed.emit();
    return;
  }
  reading_ = keyring_->ask(readKeyState, [this](std::optional<KeyState> state) {
    // The handle is moved out of the member first, so an observer of the change may start a new
    // read without replacing the one being finished.
    const PendingCompletion done = std::move(reading_);
    if (!state) {
      status_ = KeyringAccess::noAnswer;  // what was known stays
    } else {
      take(*state);
      // An answer disproves just the "no answer" text; the result line of an earlier save or
      // removal stays.
      if (status_ == KeyringAccess::noAnswer) {
        status_.clear();
      }
    }
    changed.emit();
  });
}

std::string TavoSettingsModel::status() const {
  // The read failure shows only while no other result is there, so "could not be saved" is not
  // hidden by it.
  return readFailed_ && status_.empty() ? std::string(kReadFailed) : status_;
}

bool TavoSettingsModel::canSave(std::string_view typed) {
  return !text::trimWhitespace(typed).empty();
}

bool TavoSettingsModel::save(std::string_view typed) {
  const std::string_view key = text::trimWhitespace(typed);
  if (key.empty() || writing_) {
    return false;
  }
  if (keyring_ != nullptr) {
    // Only the outcome comes back; the key stays on the keyring's side.
    reading_.cancel();
    // The outcome has two layers: an empty outer value means no answer in time, an empty inner one
    // means stored, and a filled inner one is the state read after a failure. The key is copied
    // into the question because the typed text need not live until it runs.
    writing_ = keyring_->ask(
        [key = std::string(key)](KeychainBackend& keychain) -> std::optional<KeyState> {
          try {
            KeychainStore::apiKey.save(keychain, key);
            return std::nullopt;
          } catch (const KeychainError&) {
            // The keyring decides whether the old key is still there.
            return readKeyState(keychain);
          }
        },
        [this](std::optional<std::optional<KeyState>> outcome) {
          // The busy mark is cleared before any signal, so observers already see the model as
          // free. The local handle lasts until the callback ends.
          const std::optional<PendingCompletion> done = std::exchange(writing_, std::nullopt);
          if (!outcome) {
            // Without an answer nobody knows whether the key was written, so the key flags stay as
            // they were.
            status_ = KeyringAccess::noAnswer;
          } else if (!*outcome) {
            hasKey_ = true;
            readFailed_ = false;
            status_ = kSaved;
            keyStored.emit();
          } else {
            take(**outcome);
            status_ = kSaveFailed;
          }
          changed.emit();
        });
    // Tells the tab that the model is busy now; false means not stored yet, and a later success is
    // told by keyStored.
    changed.emit();
    return false;
  }
  bool stored = true;
  try {
    KeychainStore::apiKey.save(keychain_, key);
    hasKey_ = true;
    readFailed_ = false;
    status_ = kSaved;
  } catch (const KeychainError&) {
    stored = false;
    // The keyring decides whether the old key is still there.
    readHasKey();
    status_ = kSaveFailed;
  }
  changed.emit();
  if (stored) {
    keyStored.emit();
  }
  return stored;
}

void TavoSettingsModel::remove() {
  if (writing_) {
    return;
  }
  if (keyring_ != nullptr) {
    reading_.cancel();
    // The outcome is layered as in save(): empty inside means removed, filled means the removal
    // failed and carries the state read afterwards.
    writing_ = keyring_->ask(
        [](KeychainBackend& keychain) -> std::optional<KeyState> {
          if (KeychainStore::apiKey.remove(keychain)) {
            return std::nullopt;
          }
          return readKeyState(keychain);
        },
        [this](std::optional<std::optional<KeyState>> outcome) {
          const std::optional<PendingCompletion> done = std::exchange(writing_, std::nullopt);
          if (!outcome) {
            status_ = KeyringAccess::noAnswer;
          } else if (!*outcome) {
            hasKey_ = false;
            readFailed_ = false;
            status_ = kRemoved;
          } else {
            take(**outcome);
            status_ = kRemoveFailed;
          }
          changed.emit();
        });
    changed.emit();
    return;
  }
  if (KeychainStore::apiKey.remove(keychain_)) {
    hasKey_ = false;
    readFailed_ = false;
    status_ = kRemoved;
  } else {
    readHasKey();
    status_ = kRemoveFailed;
  }
  changed.emit();
}

void TavoSettingsModel::giveConsent() {
  settings_.tavoConsentDate.set(clock_.now());
}

void TavoSettingsModel::withdrawConsent() {
  settings_.tavoConsentDate.set(std::nullopt);
}

std::optional<std::string> TavoSettingsModel::consentText() const {
  const auto& date = *settings_.tavoConsentDate;
  if (!date) {
    return std::nullopt;
  }
  return "Eingewilligt am " + consentDateText(*date, timeZone_);
}

void TavoSettingsModel::setSuggestionsEnabled(bool on) {
  settings_.tavoEnabled.set(on);
}

// The first missing step wins: with consent but no key the hint asks for the key, even if the
// switch is stored as on.
std::string TavoSettingsModel::toggleHint() const {
  if (!hasConsent()) {
    return "Erst einwilligen, dann den Schlüssel eintragen.";
  }
  if (!hasKey_) {
    return "Trag zuerst deinen TypeSafe-Schlüssel ein.";
  }
  if (suggestionsEnabled()) {
    return "Tavo sortiert die Auswahl nach dem Feld, in dem du gerade bist.";
  }
  return "Ausgeschaltet: Die Auswahl sortiert nur nach Stichworten und zuletzt Benutztem.";
}

}  // namespace textorra::app
