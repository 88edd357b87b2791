#include "core/store/ApiKeyPresence.h"

#include <optional>

#include "core/store/KeychainStore.h"

namespace textorra {

void ApiKeyPresence::refresh() {
  if (isAsking_) {
    return;
  }
  isAsking_ = true;
  asking_ = keyring_.ask(
      [](KeychainBackend& keychain) {
        return keychain.presence(KeychainStore::apiKey.service, KeychainStore::apiKey.account);
      },
      [this](std::optional<KeychainRead> answer) {
        isAsking_ = false;
        if (!answer) {
          return;  // no answer in time: what was known stays
        }
        switch (answer->result) {
          case KeychainRead::Result::found:
            set(State::stored);
            return;
          case KeychainRead::Result::missing:
            set(State::absent);
            return;
          case KeychainRead::Result::failed:
            set(State::unreadable);
            return;
        }
      });
}

void ApiKeyPresence::set(State state) {
  if (isAsking_) {
    // An answer to an older question would undo what is known now.
    asking_.cancel();
    isAsking_ = false;
  }
  if (state_ == state) {
    return;
  }
  state_ = state;
  changed.emit();
}

}  // namespace textorra
