#pragma once

// Whether the assistant's key is in the keyring, as last heard. Asked off the main thread,
// and only whether the item exists, never its value: the tray menu, the onboarding and the
// settings show it without waiting on the keyring. Main thread only.

#include "core/observe/Signal.h"
#include "core/services/Deadline.h"
#include "core/store/KeyringAccess.h"

namespace textorra {

class ApiKeyPresence {
 public:
  enum class State {
    unknown,     // not asked yet, or the keyring did not answer in time
    stored,      // the item exists (a stored empty text counts)
    absent,      // there is no item
    unreadable,  // the keyring could not be asked (locked, not running, refused)
  };

  // `keyring` must outlive the presence.
  explicit ApiKeyPresence(KeyringAccess& keyring) : keyring_(keyring) {}
  ApiKeyPresence(const ApiKeyPresence&) = delete;
  ApiKeyPresence& operator=(const ApiKeyPresence&) = delete;

  State state() const { return state_; }
  bool stored() const { return state_ == State::stored; }

  // Asks the keyring again; `changed` follows when the answer differs from what was known.
  // A question still under way is not asked twice.
  void refresh();
  // What the one who has just stored or removed the key knows; ends a question under way.
  void set(State state);

  Signal<> changed;

 private:
  KeyringAccess& keyring_;
  State state_ = State::unknown;
  PendingCompletion asking_;
  bool isAsking_ = false;
};

}  // namespace textorra
