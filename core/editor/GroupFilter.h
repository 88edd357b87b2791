#pragma once

// Which entries the editor lists: all, those without a group, or those of one group.

#include <cstddef>
#include <functional>
#include <string>

#include "core/snippets/Snippet.h"

namespace textorra {

struct GroupFilter {
  enum class Kind { all, ungrouped, group };

  Kind kind = Kind::all;
  std::string groupID;  // only for Kind::group

  static GroupFilter all() { return {}; }
  static GroupFilter ungrouped() { return {Kind::ungrouped, {}}; }
  static GroupFilter group(std::string id) { return {Kind::group, std::move(id)}; }

  bool passes(const Snippet& snippet) const {
    switch (kind) {
      case Kind::all:
        return true;
      case Kind::ungrouped:
        return !snippet.group;
      case Kind::group:
        return snippet.group && *snippet.group == groupID;
    }
    return false;
  }

  bool operator==(const GroupFilter&) const = default;
};

// What the editor shows about its last save.
struct EditorSaveStatus {
  enum class Kind { saved, unsaved, failed };

  Kind kind = Kind::saved;
  std::string message;  // German, only for Kind::failed

  static EditorSaveStatus saved() { return {}; }
  static EditorSaveStatus unsaved() { return {Kind::unsaved, {}}; }
  static EditorSaveStatus failed(std::string message) { return {Kind::failed, std::move(message)}; }

  bool operator==(const EditorSaveStatus&) const = default;
};

}  // namespace textorra

template <>
struct std::hash<textorra::GroupFilter> {
  std::size_t operator()(const textorra::GroupFilter& filter) const {
    return std::hash<std::string>()(filter.groupID) * 3 + static_cast<std::size_t>(filter.kind);
  }
};
