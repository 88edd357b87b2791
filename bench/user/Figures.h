#pragma once

// Samples of one measurement and the figures printed for them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace textorra::bench {

struct Percentiles {
  double p50 = 0;
  double p95 = 0;
};

// Nearest-rank median and 95th percentile; none for no samples.
std::optional<Percentiles> percentiles(std::vector<double> samples);

// One row of the printed table: what was measured, its samples and its target.
struct Figure {
  std::string name;
  std::string unit;  // "ms" or "MiB"
  std::vector<double> samples;
  std::string target;  // as written in the table, "≤ 30 ms"; empty for none
};

// The table of figures: samples, median, 95th percentile and the target of each.
std::string table(const std::vector<Figure>& figures);

}  // namespace textorra::bench
