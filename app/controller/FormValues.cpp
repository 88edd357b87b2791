/*
 * Serves the template text of a form fill's entries without holding up the caller for the keyring.
 * Both resolve and lookup go through keyringValue, which starts a read on the first request for an
 * id and shows it as under way until arrived stores the outcome. The onArrived_ callback then
 * tells the owner that asking again can give a different answer. Outcomes, failures included, stay
 * in reads_, so a later request for the same id starts no second read.
 */
#include "app/controller/FormValues.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/store/KeychainSecretStore.h"
#include "core/store/SnippetStoreErrors.h"

namespace textorra::app {

FormValues::FormValues(std::shared_ptr<const SnippetIndex> entries, KeyringAccess& keyring,
                       std::string service)
    : entries_(std::move(entries)), keyring_(keyring), service_(std::move(service)) {}

std::string FormValues::resolve(const Snippet& snippet) {
  if (snippet.storage == SnippetStorage::file) {
    return snippet.value;
  }
  const Read& read = keyringValue(snippet);
  switch (read.kind) {
    case Read::Kind::found:
      return read.value;
    case Read::Kind::reading:
      throw ValueNotReadYet();
    case Read::Kind::missing:
      // Goes on to the throw after the switch.
      break;
    case Read::Kind::failed:
      throw SnippetValueError::unreadableSecret(snippet.id, snippet.title);
    case Read::Kind::notInTime:
      throw SnippetValueError::secretNotInTime(snippet.id, snippet.title);
  }
  throw SnippetValueError::missingSecret(snippet.id, snippet.title);
}

FormFillModel::Resolver FormValues::resolver() {
  // Needs an object owned by a shared_ptr; shared_from_this throws std::bad_weak_ptr otherwise.
  return [values = shared_from_this()](const Snippet& snippet) { return values->resolve(snippet); };
}

LookupResult FormValues::lookup(std::string_view id) {
  std::optional<std::size_t> first;
  // Keeps the smallest position, whatever order the index visits them in: 5 and then 2 leaves 2.
  entries_->forEachPosition(
      id, [&](std::size_t position) { first = std::min(first.value_or(position), position); });
  if (!first) {
    return std::nullopt;
  }
  try {
    return resolve((*entries_)[*first].snippet());
  } catch (const ValueNotReadYet& waiting) {
    return LookupError(waiting);
  } catch (const SnippetValueError& error) {
    return LookupError(error);
  }
}

bool FormValues::reading() const {
  return std::any_of(reads_.begin(), reads_.end(),
                     [](const auto& entry) { return entry.second.kind == Read::Kind::reading; });
}

const FormValues::Read& FormValues::keyringValue(const Snippet& snippet) {
  const auto known = reads_.find(snippet.id);
  if (known != reads_.end()) {
    return known->second;
  }
  // Inserted with the kind reading before the ask, so a request made meanwhile finds it. The
  // reference survives later insertions because std::map does not move its elements.
  const Read& started = reads_[snippet.id];
  // The work holds no part of this object: it may end after the form fill did.
  underWay_.emplace(
      snippet.id, keyring_.ask(
                      [service = service_, id = snippet.id](KeychainBackend& keychain) {
                        return KeychainSecretStore(keychain, service).lookup(id);
                      },
                      [self = weak_from_this(), id = snippet.id](std::optional<KeychainRead> read) {
                        if (const auto values = self.lock()) {
                          values->arrived(id, std::move(read));
                        }
                      }));
  return started;
}

void FormValues::arrived(const std::string& id, std::optional<KeychainRead> read) {
  if (const auto ended = underWay_.find(id); ended != underWay_.end()) {
    const PendingCompletion done = std::move(ended->second);
    underWay_.erase(ended);
  }
  Read& entry = reads_[id];
  if (!read) {
    entry = {Read::Kind::notInTime, {}};
    if (onArrived_) {
      onArrived_();
    }
    return;
  }
  switch (read->result) {
    case KeychainRead::Result::found:
      entry = {Read::Kind::found, std::move(read->value)};
      break;
    case KeychainRead::Result::missing:
      entry = {Read::Kind::missing, {}};
      break;
    case KeychainRead::Result::failed:
      entry = {Read::Kind::failed, {}};
      break;
  }
  // Called after the outcome is stored, so a callback that resolves the id again gets it.
  if (onArrived_) {
    onArrived_();
  }
}

}  // namespace textorra::app
