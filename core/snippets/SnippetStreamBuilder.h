#pragma once

// Builds a snippet file's JSON tree from the reader's events the way nlohmann's own parser
// does, except that each element of the top-level "snippets" list is handed over as soon as
// it is complete and left out of the tree: only one entry's tree exists at a time, which
// spares building and freeing the whole document at once. An entry that is an object comes
// as its list of members rather than as a tree, which spares the tree's sorted map. Nothing
// is built beyond json::kDeepestNesting levels: the events stop at the first array or object
// deeper than that.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/snippets/SnippetJson.h"

namespace textorra {

class SnippetStreamBuilder {
 public:
  // Receive each element of the list in file order; they may take the element apart.
  using EntryHandler = std::function<void(nlohmann::json& entry)>;
  using ObjectEntryHandler = std::function<void(JsonMembers& entry)>;

  SnippetStreamBuilder(nlohmann::json& root, EntryHandler onEntry,
                       ObjectEntryHandler onObjectEntry);

  // Set when the top level names "snippets" more than once. The last one counts, so the
  // elements already handed over may be the wrong ones: the events stop here.
  bool sawRepeatedList() const { return repeatedList_; }
  // Set when an array or object opened beyond json::kDeepestNesting levels.
  bool sawTooDeep() const { return tooDeep_; }

  // The event interface nlohmann::json::sax_parse calls.
  bool null();
  bool boolean(bool value);
  bool number_integer(std::int64_t value);
  bool number_unsigned(std::uint64_t value);
  bool number_float(double value, const std::string& text);
  bool string(std::string& value);
  bool binary(nlohmann::json::binary_t& value);
  bool start_object(std::size_t elements);
  bool key(std::string& name);
  bool end_object();
  bool start_array(std::size_t elements);
  bool end_array();

  // Thrown as it comes, so the message is the reader's own.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  template <typename Value>
  nlohmann::json* add(Value&& value);
  bool addScalar(nlohmann::json value);
  void closeContainer();
  bool mayOpenContainer();
  bool insideList() const { return list_ != nullptr && !open_.empty() && open_.back() == list_; }
  // An entry object stands in open_ as null; its members collect in objectEntry_.
  bool insideObjectEntry() const { return !open_.empty() && open_.back() == nullptr; }

  nlohmann::json& root_;
  EntryHandler onEntry_;
  ObjectEntryHandler onObjectEntry_;
  std::vector<nlohmann::json*> open_;  // the containers being filled, innermost last
  nlohmann::json* member_ = nullptr;   // the object member whose value comes next
  nlohmann::json* list_ = nullptr;     // the top-level "snippets" list, once it has begun
  nlohmann::json entry_;               // the list element being built
  JsonMembers objectEntry_;            // the members of the entry object being read
  bool listNamed_ = false;             // the next top-level value belongs to "snippets"
  bool repeatedList_ = false;
  bool tooDeep_ = false;
};

}  // namespace textorra
