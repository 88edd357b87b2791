#pragma once

#include <string_view>

namespace textorra::SampleSnippets {

// The snippet file written on the first start: four groups and thirteen entries with
// made-up data and placeholder examples. It loads without warnings.
extern const std::string_view json;

}  // namespace textorra::SampleSnippets
