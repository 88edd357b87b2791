/*
 * Checks how the key grabs held under one keymap turn into those needed under the next. Each table
 * row gives shortcuts with a key before and after the change; both sides are expanded into their
 * lock variants and handed to one KeyGrabChanges. The test then reads the new grabs per shortcut,
 * reports the failures, and reads the releases last, because a failure alters what has to be
 * released.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/KeyGrabChanges.h"

namespace textorra::platform {

// Readable failures: GoogleTest would print the bytes.
void PrintTo(const KeyGrab& grab, std::ostream* out);
// GoogleTest finds this through argument-dependent lookup, so it has to stay outside the unnamed
// namespace below.
void PrintTo(const KeyGrab& grab, std::ostream* out) {
  *out << "{" << grab.keycode << ", " << grab.modifiers << "}";
}

namespace {

// The X protocol's modifier bits (X.h itself collides with GoogleTest's names).
constexpr unsigned int ShiftMask = 1U << 0;
constexpr unsigned int LockMask = 1U << 1;
constexpr unsigned int ControlMask = 1U << 2;
constexpr unsigned int Mod2Mask = 1U << 4;
constexpr unsigned int Mod3Mask = 1U << 5;

// Two keycodes for one key, before and after a layout change. The rows need them only to differ.
constexpr unsigned int kSpace = 65;
constexpr unsigned int kMovedSpace = 200;

struct Key {
  unsigned int keycode;
  unsigned int modifiers;
};

// One shortcut across a keymap change. The id ties together what is added, what is queried and
// what is reported as failed.
struct ShortcutKeys {
  std::uint64_t id;
  Key before;
  std::optional<Key> after;  // absent: the key left the map
};

// Expands a key into the list of grabs it needs for the lock modifiers. The two Num Lock rows
// spell out the grabs they expect to change, while the others build them here.
std::vector<KeyGrab> locked(Key key, unsigned int numLockMask) {
  return grabsWithLocks(key.keycode, key.modifiers, numLockMask);
}

// Joins several grab lists and sorts the result, because the comparison with toRelease() is
// element by element and a different order would fail. Duplicates are not removed.
std::vector<KeyGrab> grabs(std::initializer_list<std::vector<KeyGrab>> parts) {
  std::vector<KeyGrab> all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  std::sort(all.begin(), all.end());
  return all;
}

// A grab is released only if no shortcut wants it afterwards. In the last row shortcut 1 fails to
// move from keycode 65 to 200 while shortcut 2 moves onto 65: the grabs at 65 stay for shortcut 2,
// and the releases are the ones tried at 200 plus those shortcut 2 held before.
TEST(KeyGrabChangesTest, AGrabThatStaysIsKeptAndAChangedOneIsTakenBeforeTheOldIsLetGo) {
  const Key controlSpace{kSpace, ControlMask};
  const Key controlShiftSpace{kSpace, ControlMask | ShiftMask};
  const Key movedControlSpace{kMovedSpace, ControlMask};
  const Key movedControlShiftSpace{kMovedSpace, ControlMask | ShiftMask};
  const struct {
    std::string name;
    unsigned int numLockBefore;
    // Zero means that no modifier carries Num Lock.
    unsigned int numLockAfter;
    std::vector<ShortcutKeys> shortcuts;
    std::vector<std::uint64_t> failing;
    // Only shortcuts with something new to grab are listed; a missing id means an empty list.
    std::map<std::uint64_t, std::vector<KeyGrab>> toGrab;
    std::vector<KeyGrab> toRelease;
  } cases[] = {
      {"a layout switch that leaves the keys where they were changes nothing",
       Mod2Mask,
       Mod2Mask,
       {{1, controlSpace, controlSpace}, {2, controlShiftSpace, controlShiftSpace}},
       {},
       {},
       {}},
      {"a key that moved is grabbed at its new keycode, every lock combination",
       Mod2Mask,
       Mod2Mask,
       {{1, controlSpace, movedControlSpace}, {2, controlShiftSpace, controlShiftSpace}},
       {},
       {{1, locked(movedControlSpace, Mod2Mask)}},
       locked(controlSpace, Mod2Mask)},
      {"Num Lock on another modifier: only the Num Lock grabs change",
       Mod2Mask,
       Mod3Mask,
       {{1, controlSpace, controlSpace}},
       {},
       {{1, {{kSpace, ControlMask | Mod3Mask}, {kSpace, ControlMask | Mod3Mask | LockMask}}}},
       {{kSpace, ControlMask | Mod2Mask}, {kSpace, ControlMask | LockMask | Mod2Mask}}},
      {"Num Lock gone from the map: its grabs are let go, the others kept",
       Mod2Mask,
       0,
       {{1, controlSpace, controlSpace}},
       {},
       {},
       {{kSpace, ControlMask | Mod2Mask}, {kSpace, ControlMask | LockMask | Mod2Mask}}},
      {"a key that left the map lets go of all its grabs",
       Mod2Mask,
       Mod2Mask,
       {{1, controlSpace, std::nullopt}, {2, controlShiftSpace, controlShiftSpace}},
       {1},
       {},
       locked(controlSpace, Mod2Mask)},
      {"a shortcut that could not take its new key holds nothing afterwards",
       Mod2Mask,
       Mod2Mask,
       {{1, controlSpace, movedControlSpace}},
       {1},
       {{1, locked(movedControlSpace, Mod2Mask)}},
       grabs({locked(controlSpace, Mod2Mask), locked(movedControlSpace, Mod2Mask)})},
      {"two shortcuts that trade keys keep every grab",
       Mod2Mask,
       Mod2Mask,
       {{1, controlSpace, controlShiftSpace}, {2, controlShiftSpace, controlSpace}},
       {},
       {},
       {}},
      {"a failed shortcut does not let go of a grab another one moved onto",
       Mod2Mask,
       Mod2Mask,
       {{1, controlSpace, movedControlSpace}, {2, movedControlShiftSpace, controlSpace}},
       {1},
       {{1, locked(movedControlSpace, Mod2Mask)}},
       grabs({locked(movedControlSpace, Mod2Mask), locked(movedControlShiftSpace, Mod2Mask)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyGrabChanges changes;
    // All shortcuts go in before the first query, since whether a grab is new depends on the
    // others too: two that trade keys need no new grab at all.
    for (const auto& shortcut : c.shortcuts) {
      changes.add(
          shortcut.id, locked(shortcut.before, c.numLockBefore),
          shortcut.after ? locked(*shortcut.after, c.numLockAfter) : std::vector<KeyGrab>{});
    }
    for (const auto& shortcut : c.shortcuts) {
      const auto expected = c.toGrab.find(shortcut.id);
      EXPECT_EQ(changes.toGrab(shortcut.id),
                expected == c.toGrab.end() ? std::vector<KeyGrab>{} : expected->second)
          << "shortcut " << shortcut.id;
    }
    // Failures are reported after the grabs were asked for, the order in which a caller learns of
    // them. Reporting one also drops that shortcut's claim on its old grabs.
    for (const std::uint64_t id : c.failing) {
      changes.failed(id);
    }
    EXPECT_EQ(changes.toRelease(), c.toRelease);
  }
}

}  // namespace
}  // namespace textorra::platform
