#pragma once

// The values of the entries one form fill may write. Values kept in the keyring are read
// away from the main thread, which must stay free to serve the clipboard while a paste
// runs; each is read once per form fill and kept for the rows' checks, their questions and
// the plan of the fill. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/formfill/FormFillModel.h"
#include "core/matching/SnippetIndex.h"
#include "core/placeholders/PlaceholderContext.h"
#include "core/seams/KeychainBackend.h"
#include "core/services/Deadline.h"
#include "core/store/KeyringAccess.h"

namespace textorra::app {

class FormValues : public std::enable_shared_from_this<FormValues> {
 public:
  // `entries` are the form fill's entries; `service` the keyring service of entry values.
  // `keyring` must outlive the values.
  FormValues(std::shared_ptr<const SnippetIndex> entries, KeyringAccess& keyring,
             std::string service);
  FormValues(const FormValues&) = delete;
  FormValues& operator=(const FormValues&) = delete;

  // An entry's template text: its value, or its keyring value once read. Throws
  // ValueNotReadYet while the keyring value is being read (and starts reading it),
  // SnippetValueError when it is missing or could not be read.
  std::string resolve(const Snippet& snippet);
  // resolve() as the form-fill model takes it; keeps these values alive.
  FormFillModel::Resolver resolver();
  // The value of the first entry with `id`, for entries pulled in by "{{snippet:…}}": as
  // resolve(), with its failures (ValueNotReadYet among them) as the lookup's error.
  LookupResult lookup(std::string_view id);

  // Whether a keyring read is under way.
  bool reading() const;
  // Called on the main thread whenever a keyring read has ended.
  void setOnArrived(std::function<void()> onArrived) { onArrived_ = std::move(onArrived); }

 private:
  struct Read {
    enum class Kind { reading, found, missing, failed, notInTime };
    Kind kind = Kind::reading;
    std::string value;
  };

  const Read& keyringValue(const Snippet& snippet);
  void arrived(const std::string& id, std::optional<KeychainRead> read);

  std::shared_ptr<const SnippetIndex> entries_;
  KeyringAccess& keyring_;
  std::string service_;
  std::map<std::string, Read, std::less<>> reads_;
  std::map<std::string, PendingCompletion, std::less<>> underWay_;
  std::function<void()> onArrived_;
};

}  // namespace textorra::app
