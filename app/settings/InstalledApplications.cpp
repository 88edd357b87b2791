/*
 * Hands out desktop entries from GIO, as a list ordered for display or singly by id. The sorting
 * stands apart from the class, so it works on any vector of entries.
 */
#include "app/settings/InstalledApplications.h"

#include <QCollator>
#include <QString>
#include <algorithm>

namespace textorra::app {

namespace {

QString shownName(const platform::x11::DesktopEntry& entry) {
  return QString::fromStdString(entry.name.value_or(entry.id));
}

}  // namespace

std::vector<platform::x11::DesktopEntry> DesktopApplications::all() {
  auto entries = entries_.shownApplications();
  sortByName(entries);
  return entries;
}

std::optional<platform::x11::DesktopEntry> DesktopApplications::entry(std::string_view id) {
  // An empty id counts as no application and never reaches the lookup.
  if (id.empty()) {
    return std::nullopt;
  }
  return entries_.byId(id);
}

void sortByName(std::vector<platform::x11::DesktopEntry>& entries) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Entries whose names compare equal keep the order they arrived in.
  std::stable_sort(entries.begin(), entries.end(), [&](const auto& left, const auto& right) {
    return collator.compare(shownName(left), shownName(right)) < 0;
  });
}

}  // namespace textorra::app
