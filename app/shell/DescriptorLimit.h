#pragma once

// How many descriptors the process has open, and the most it may have.

#include "app/shell/InstanceConnectionBudget.h"

namespace textorra::app {

// Counted in /proc/self/fd; when that cannot be read (no descriptor left for it, say),
// all of the limit counts as open.
DescriptorUse currentDescriptorUse();

}  // namespace textorra::app
