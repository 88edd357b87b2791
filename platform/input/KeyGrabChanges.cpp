/*
 * Compares the old and new grabs of all added shortcuts as sets to find which to take and which to
 * let go. It only computes: the caller does the grabbing and reports failures back, and the
 * release list depends on those reports.
 */
#include "platform/input/KeyGrabChanges.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "platform/input/ModifierMapping.h"

namespace textorra::platform {

std::vector<KeyGrab> grabsWithLocks(unsigned int keycode, unsigned int modifiers,
                                    unsigned int numLockMask) {
  std::vector<KeyGrab> grabs;
  for (const unsigned int locks : ModifierMapping::lockMaskCombinations(numLockMask)) {
    // Keycode 55 with Control (4) and a Num Lock mask of 16 gives the modifiers 4, 6, 20 and 22.
    grabs.push_back(KeyGrab{keycode, modifiers | locks});
  }
  return grabs;
}

void KeyGrabChanges::add(std::uint64_t shortcut, std::vector<KeyGrab> before,
                         std::vector<KeyGrab> after) {
  changes_[shortcut] = Change{std::move(before), std::move(after), false};
}

std::vector<KeyGrab> KeyGrabChanges::toGrab(std::uint64_t shortcut) const {
  const auto found = changes_.find(shortcut);
  if (found == changes_.end()) {
    return {};
  }
  std::set<KeyGrab> held;
  for (const auto& [id, change] : changes_) {
    // The old grabs of all shortcuts count, so one that moves onto another's old grab does not ask
    // for it again.
    held.insert(change.before.begin(), change.before.end());
  }
  std::vector<KeyGrab> grabs;
  for (const KeyGrab& grab : found->second.after) {
    if (!held.contains(grab) && std::find(grabs.begin(), grabs.end(), grab) == grabs.end()) {
      grabs.push_back(grab);
    }
  }
  return grabs;
}

void KeyGrabChanges::failed(std::uint64_t shortcut) {
  if (const auto found = changes_.find(shortcut); found != changes_.end()) {
    found->second.failed = true;
  }
}

std::vector<KeyGrab> KeyGrabChanges::toRelease() const {
  std::set<KeyGrab> needed;
  for (const auto& [id, change] : changes_) {
    if (!change.failed) {
      needed.insert(change.after.begin(), change.after.end());
    }
  }
  std::set<KeyGrab> released;
  for (const auto& [id, change] : changes_) {
    released.insert(change.before.begin(), change.before.end());
    if (change.failed) {
      // Which grabs succeeded before the failure is not recorded, so all the shortcut would have
      // taken are listed. toGrab() ignores the failed flag and gives the same answer as before.
      const auto taken = toGrab(id);
      released.insert(taken.begin(), taken.end());
    }
  }
  std::vector<KeyGrab> grabs;
  // Both ranges must be sorted, which std::set ensures.
  std::set_difference(released.begin(), released.end(), needed.begin(), needed.end(),
                      std::back_inserter(grabs));
  return grabs;
}

}  // namespace textorra::platform
