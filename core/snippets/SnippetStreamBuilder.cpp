/*
 * Builds a tree from JSON events while passing the elements of the top-level "snippets" list to
 * handlers one at a time. The stack of open containers decides where a value lands: in the tree,
 * in the current element, or in the member list of an entry object. A closing event pops that
 * stack and, when this completes an element, calls the matching handler. An event that returns
 * false stops the reader, after a flag has recorded why.
 */
#include "core/snippets/SnippetStreamBuilder.h"

#include <utility>

#include "core/json/JsonDepth.h"

namespace textorra {

SnippetStreamBuilder::SnippetStreamBuilder(nlohmann::json& root, EntryHandler onEntry,
                                           ObjectEntryHandler onObjectEntry)
    : root_(root), onEntry_(std::move(onEntry)), onObjectEntry_(std::move(onObjectEntry)) {}

// Stores a value where the open container expects it; elements of the list go to entry_.
template <typename Value>
nlohmann::json* SnippetStreamBuilder::add(Value&& value) {
  if (open_.empty()) {
    root_ = nlohmann::json(std::forward<Value>(value));
    return &root_;
  }
  if (insideList()) {
    entry_ = nlohmann::json(std::forward<Value>(value));
    return &entry_;
  }
  if (insideObjectEntry()) {
    *member_ = nlohmann::json(std::forward<Value>(value));
    return member_;
  }
  nlohmann::json& parent = *open_.back();
  if (parent.is_array()) {
    parent.emplace_back(std::forward<Value>(value));
    return &parent.back();
  }
  *member_ = nlohmann::json(std::forward<Value>(value));
  return member_;
}

bool SnippetStreamBuilder::addScalar(nlohmann::json value) {
  const bool element = insideList();
  // A top-level scalar uses up the name: after "snippets": 3, a following "groups": [] must not be
  // taken for the list.
  if (open_.size() == 1) {
    listNamed_ = false;
  }
  add(std::move(value));
  if (element) {
    onEntry_(entry_);
    entry_ = nullptr;
  }
  return true;
}

bool SnippetStreamBuilder::null() {
  return addScalar(nullptr);
}

bool SnippetStreamBuilder::boolean(bool value) {
  return addScalar(value);
}

bool SnippetStreamBuilder::number_integer(std::int64_t value) {
  return addScalar(value);
}

bool SnippetStreamBuilder::number_unsigned(std::uint64_t value) {
  return addScalar(value);
}

bool SnippetStreamBuilder::number_float(double value, const std::string&) {
  return addScalar(value);
}

// The reader does not use the text again: it is moved, not copied.
bool SnippetStreamBuilder::string(std::string& value) {
  return addScalar(std::move(value));
}

bool SnippetStreamBuilder::binary(nlohmann::json::binary_t& value) {
  return addScalar(nlohmann::json::binary(std::move(value)));
}

bool SnippetStreamBuilder::mayOpenContainer() {
  // The new container is not on the stack yet, so with kDeepestNesting levels open it would be one
  // too many.
  if (open_.size() >= json::kDeepestNesting) {
    tooDeep_ = true;
    return false;
  }
  return true;
}

bool SnippetStreamBuilder::start_object(std::size_t) {
  if (!mayOpenContainer()) {
    return false;
  }
  if (open_.size() == 1) {
    listNamed_ = false;
  }
  if (insideList()) {
    objectEntry_.members.clear();
    open_.push_back(nullptr);
    return true;
  }
  open_.push_back(add(nlohmann::json::value_t::object));
  return true;
}

bool SnippetStreamBuilder::key(std::string& name) {
  if (open_.size() == 1 && name == "snippets") {
    // The first "snippets" key already created its member in root_, so a repeat is caught whatever
    // value came first.
    if (root_.contains(name)) {
      repeatedList_ = true;
      return false;
    }
    listNamed_ = true;
  }
  if (insideObjectEntry()) {
    // Growing the vector may move earlier members; their containers are closed by now, so open_
    // holds no pointer into them.
    member_ = &objectEntry_.members.emplace_back(std::move(name), nullptr).second;
    return true;
  }
  member_ = &(*open_.back())[std::move(name)];
  return true;
}

bool SnippetStreamBuilder::end_object() {
  closeContainer();
  return true;
}

bool SnippetStreamBuilder::start_array(std::size_t) {
  if (!mayOpenContainer()) {
    return false;
  }
  const bool list = open_.size() == 1 && listNamed_;
  listNamed_ = false;
  // The list enters the tree as an empty array and stays empty, because its elements go to entry_
  // or objectEntry_.
  open_.push_back(add(nlohmann::json::value_t::array));
  if (list) {
    list_ = open_.back();
  }
  return true;
}

bool SnippetStreamBuilder::end_array() {
  closeContainer();
  return true;
}

void SnippetStreamBuilder::closeContainer() {
  // Read before the pop, which removes the null that marks an entry object.
  const bool objectEntry = insideObjectEntry();
  open_.pop_back();
  if (objectEntry) {
    onObjectEntry_(objectEntry_);
    objectEntry_.members.clear();
  } else if (insideList()) {
    // Reached when an element such as [1, 2] closes; when the list itself closes, the root is
    // innermost and no handler runs.
    onEntry_(entry_);
    entry_ = nullptr;
  }
}

}  // namespace textorra
