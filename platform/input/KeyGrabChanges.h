#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

namespace textorra::platform {

// One passive key grab: a keycode at the exact modifier state it fires at.
struct KeyGrab {
  unsigned int keycode = 0;
  unsigned int modifiers = 0;

  auto operator<=>(const KeyGrab&) const = default;
};

// The grabs a shortcut holds: its keycode at its modifiers, once for every combination of
// Caps Lock and Num Lock.
std::vector<KeyGrab> grabsWithLocks(unsigned int keycode, unsigned int modifiers,
                                    unsigned int numLockMask);

// Which grabs to take and which to let go after a keyboard-map change. Letting a grab go
// and taking it again leaves a gap in which a press of the shortcut reaches the focused
// application instead, and a map changes often: a layout switch, a key lent for a
// synthetic stroke, even the first synthetic key of a fresh X server. So a grab that is
// the same under the new map is kept untouched, and one that changed is taken at its new
// place before the old one is let go.
//
// The order of use: every shortcut is added; each one takes its toGrab(); one that could
// not take them all is marked failed() and holds nothing afterwards; last toRelease() is
// let go.
class KeyGrabChanges {
 public:
  // `before`: the grabs the shortcut holds now; `after`: those it needs under the new map,
  // none when its key left the map.
  void add(std::uint64_t shortcut, std::vector<KeyGrab> before, std::vector<KeyGrab> after);
  // The new grabs of a shortcut: none that it or another shortcut holds already.
  std::vector<KeyGrab> toGrab(std::uint64_t shortcut) const;
  void failed(std::uint64_t shortcut);
  // What no remaining shortcut needs: old grabs, and what a failed shortcut took; never a
  // grab a remaining shortcut needs, also when another shortcut held it before.
  std::vector<KeyGrab> toRelease() const;

 private:
  struct Change {
    std::vector<KeyGrab> before;
    std::vector<KeyGrab> after;
    bool failed = false;
  };
  std::map<std::uint64_t, Change> changes_;
};

}  // namespace textorra::platform
