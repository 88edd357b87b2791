#include "app/settings/ExcludedApps.h"

#include <algorithm>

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
  if (selection_.has_value()) {
    settings_.excludedBundleIDs.edit([&](auto& ids) { std::erase(ids, *selection_); });
  }
  selection_.reset();
}

void ExcludedApps::restoreDefaults() {
  settings_.excludedBundleIDs.set(AppSettings::defaultExcludedBundleIDs());
}

}  // namespace textorra::app
