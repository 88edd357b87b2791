/*
 * Every post succeeds and appends its key and flags to a public list in call order, so that whole
 * sequences can be compared through Stroke's equality.
 */
#pragma once

#include <vector>

#include "platform/input/KeyStrokePoster.h"

namespace textorra::platform {

// Records the strokes instead of typing them.
class FakeKeyStrokePoster final : public KeyStrokePoster {
 public:
  struct Stroke {
    VirtualKeyCode key = 0;
    ModifierFlags flags = 0;
    bool operator==(const Stroke&) const = default;
  };

  bool post(VirtualKeyCode key, ModifierFlags flags) override {
    strokes.push_back({key, flags});
    return true;
  }

  std::vector<Stroke> strokes;
};

}  // namespace textorra::platform
