#pragma once

// Field contexts the ranking benchmarks open the picker for.

#include "core/matching/InsertionContext.h"

namespace textorra::bench {

// A tax number field on a tax office's web form, with its label, placeholder and the
// paragraph around it.
InsertionContext taxFormContext();

}  // namespace textorra::bench
