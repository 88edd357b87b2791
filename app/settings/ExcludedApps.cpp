#include "app/settings/ExcludedApps.h"

#include <algorithm>
#include <utility>

namespace textorra::app {

std::vector<ExcludedApps::Row> ExcludedApps::rows() const {
  std::vector<Row> rows;
  for (const auto& id : *settings_.excludedBundleIDs) {
    rows.push_back({id, applications_.name(id).value_or(id)});
  }
  return rows;
}

void ExcludedApps::add(const std::optional<std::string>& id) {
  if (!id.has_value() || id->empty()) {
    return;
  }
  const auto& listed = *settings_.excludedBundleIDs;
  if (std::find(listed.begin(), listed.end(), *id) != listed.end()) {
    return;
  }
  settings_.excludedBundleIDs.edit([&](auto& ids) { ids.push_back(*id); });
}

void ExcludedApps::removeSelected() {
  // Cleared first: observers of the list see the selection gone along with the entries.
  const std::optional<std::string> removed = std::exchange(selection_, std::nullopt);
  if (removed.has_value()) {
    settings_.excludedBundleIDs.edit([&](auto& ids) { std::erase(ids, *removed); });
  }
}

void ExcludedApps::restoreDefaults() {
  settings_.excludedBundleIDs.set(AppSettings::defaultExcludedBundleIDs());
}

}  // namespace textorra::app
