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
#include "core/seams/Executor.h"
#include "core/seams/KeychainBackend.h"
#include "core/seams/Scheduler.h"

namespace textorra::app {

class FormValues : public std::enable_shared_from_this<FormValues> {
 public:
  // `entries` are the form fill's entries; `service` the keyring service of entry values.
  // `keychain`, `executor` and `scheduler` must outlive every read started.
  FormValues(std::shared_ptr<const SnippetIndex> entries, KeychainBackend& keychain,
             std::string service, Executor& executor, Scheduler& scheduler);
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
    enum class Kind { reading, found, missing, failed };
    Kind kind = Kind::reading;
    std::string value;
  };

  const Read& keyringValue(const Snippet& snippet);
  void arrived(const std::string& id, KeychainRead read);

  std::shared_ptr<const SnippetIndex> entries_;
  KeychainBackend& keychain_;
  std::string service_;
  Executor& executor_;
  Scheduler& scheduler_;
  std::map<std::string, Read, std::less<>> reads_;
  std::function<void()> onArrived_;
};

}  // namespace textorra::app
