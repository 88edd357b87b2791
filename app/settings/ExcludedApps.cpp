/*
 * Presents the stored list of excluded ids as one row per application and edits that list. rows()
 * is computed anew at each call and merges ids by their case-folded display name; removeSelected
 * uses the same grouping, so removing a row takes out all the ids behind it.
 */
#include "app/settings/ExcludedApps.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace textorra::app {

namespace {

// Folds byte by byte. The unsigned char parameter matters, because std::tolower is undefined for
// negative values.
std::string folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// keys[i] is the folded name of rows[i], so both vectors must grow together. With "keepassxc"
// unknown to the desktop and "org.keepassxc.KeePassXC" shown as KeePassXC, both keys are
// "keepassxc": one row results, with the first id, both ids in `ids`, and the name KeePassXC.
std::vector<ExcludedApps::Row> ExcludedApps::rows() const {
  std::vector<Row> rows;
  std::vector<std::string> keys;
  for (const auto& id : *settings_.excludedBundleIDs) {
    const auto entry = applications_.entry(id);
    const std::optional<std::string> name =
        entry ? std::optional<std::string>(entry->name.value_or(entry->id)) : std::nullopt;
    const std::optional<std::string> icon = entry ? entry->icon : std::nullopt;
    // "KeePassXC" and "org.keepassxc.KeePassXC" (shown as KeePassXC) are one application.
    const std::string key = folded(name.value_or(id));
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) {
      keys.push_back(key);
      rows.push_back({id, name.value_or(id), {id}, name.has_value(), icon});
      continue;
    }
    Row& row = rows[static_cast<std::size_t>(found - keys.begin())];
    if (std::find(row.ids.begin(), row.ids.end(), id) == row.ids.end()) {
      row.ids.push_back(id);
    }
    // The first id the desktop knows supplies the name; later ones do not change it.
    if (name && !row.installed) {
      row.name = *name;
      row.installed = true;
    }
    if (!row.icon) {
      row.icon = icon;
    }
  }
  return rows;
}

void ExcludedApps::add(const std::optional<std::string>& id) {
  if (!id.has_value() || id->empty()) {
    return;
  }
  const auto& listed = *settings_.excludedBundleIDs;
  // The comparison is exact, so an id differing only in case is still appended and then merged by
  // rows().
  if (std::find(listed.begin(), listed.end(), *id) != listed.end()) {
    return;
  }
  settings_.excludedBundleIDs.edit([&](auto& ids) { ids.push_back(*id); });
}

void ExcludedApps::removeSelected() {
  // Cleared first: observers of the list see the selection gone along with the entries.
  const std::optional<std::string> removed = std::exchange(selection_, std::nullopt);
  if (!removed.has_value()) {
    return;
  }
  // Starts with the selected id itself, in case no row contains it.
  std::vector<std::string> gone{*removed};
  for (const Row& row : rows()) {
    if (std::find(row.ids.begin(), row.ids.end(), *removed) != row.ids.end()) {
      gone = row.ids;
    }
  }
  settings_.excludedBundleIDs.edit([&](auto& ids) {
    std::erase_if(ids, [&](const std::string& id) {
      return std::find(gone.begin(), gone.end(), id) != gone.end();
    });
  });
}

void ExcludedApps::restoreDefaults() {
  settings_.excludedBundleIDs.set(AppSettings::defaultExcludedBundleIDs());
}

}  // namespace textorra::app
