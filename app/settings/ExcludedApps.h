#pragma once

// The excluded-applications list of the privacy tab: rows with names, the selection,
// adding, removing and restoring the default list. Works on the live settings; every
// change is stored by them at once.

#include <optional>
#include <string>
#include <vector>

#include "app/settings/InstalledApplications.h"
#include "core/services/AppSettings.h"

namespace textorra::app {

class ExcludedApps {
 public:
  // One application, however many of the listed ids name it: ids that differ only in case,
  // or that the desktop shows under the same name.
  struct Row {
    std::string id;    // the first of `ids`; what selecting the row selects
    std::string name;  // the desktop's name, else the id itself
    std::vector<std::string> ids;
    bool installed = false;  // the desktop knows one of its ids
    // The desktop entry's Icon key (a theme name or a file path); none when not installed
    // or when the entry names no icon.
    std::optional<std::string> icon = std::nullopt;
    bool operator==(const Row&) const = default;
  };

  // Both must outlive this object.
  ExcludedApps(AppSettings& settings, InstalledApplications& applications)
      : settings_(settings), applications_(applications) {}

  // One row per application, in the list's order; names and icons are looked up every
  // time.
  std::vector<Row> rows() const;

  const std::optional<std::string>& selection() const { return selection_; }
  void select(std::optional<std::string> id) { selection_ = std::move(id); }
  bool canRemove() const { return selection_.has_value(); }

  // Appends an application's id once; nothing for none, an empty id or one already
  // listed (then nothing is written either).
  void add(const std::optional<std::string>& id);
  // Removes every occurrence of the selected id and of the ids its row shares, and clears
  // the selection.
  void removeSelected();
  // The default list, as a whole; the selection stays.
  void restoreDefaults();

 private:
  AppSettings& settings_;
  InstalledApplications& applications_;
  std::optional<std::string> selection_;
};

}  // namespace textorra::app
