#pragma once

// How the assistant's status shows: the symbol, its colour, tooltip and accessible name.

#include <string>

#include "core/tavo/TavoTypes.h"

namespace textorra::app {

struct TavoStatusLook {
  enum class Symbol { none, lock, sparkles, spinner };
  enum class Tone { brand, secondary, tertiary };

  Symbol symbol = Symbol::none;
  Tone tone = Tone::secondary;
  std::string tooltip;
  std::string accessibleName;

  bool operator==(const TavoStatusLook&) const = default;

  static TavoStatusLook of(const TavoStatus& status);
};

}  // namespace textorra::app
