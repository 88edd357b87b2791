#include "app/settings/TavoSettingsModel.h"

#include "app/settings/ConsentDate.h"
#include "core/store/KeychainError.h"
#include "core/store/KeychainStore.h"
#include "core/text/Unicode.h"

namespace textorra::app {

TavoSettingsModel::TavoSettingsModel(AppSettings& settings, KeychainBackend& keychain,
                                     const Clock& clock, std::string timeZone)
    : settings_(settings), keychain_(keychain), clock_(clock), timeZone_(std::move(timeZone)) {
  consentChanges_ = settings_.tavoConsentDate.changed.connect(
      [this](const std::optional<double>&) { changed.emit(); });
  switchChanges_ = settings_.tavoEnabled.changed.connect([this](const bool&) { changed.emit(); });
}

bool TavoSettingsModel::readHasKey() {
  const KeychainRead read = KeychainStore::apiKey.lookup(keychain_);
  readFailed_ = read.result == KeychainRead::Result::failed;
  return read.result == KeychainRead::Result::found && !read.value.empty();
}

void TavoSettingsModel::refresh() {
  hasKey_ = readHasKey();
  changed.emit();
}

std::string TavoSettingsModel::status() const {
  return readFailed_ && status_.empty() ? std::string(kReadFailed) : status_;
}

bool TavoSettingsModel::canSave(std::string_view typed) {
  return !text::trimWhitespace(typed).empty();
}

bool TavoSettingsModel::save(std::string_view typed) {
  const std::string_view key = text::trimWhitespace(typed);
  if (key.empty()) {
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
    hasKey_ = readHasKey();
    status_ = kSaveFailed;
  }
  changed.emit();
  return stored;
}

void TavoSettingsModel::remove() {
  if (KeychainStore::apiKey.remove(keychain_)) {
    hasKey_ = false;
    readFailed_ = false;
    status_ = kRemoved;
  } else {
    hasKey_ = readHasKey();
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
