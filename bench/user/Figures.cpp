/*
 * Turns samples into a printed table: table asks percentiles for each figure's median and 95th
 * percentile, which sorts its own copy and leaves the caller's order alone.
 */
#include "bench/user/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace textorra::bench {
namespace {

double nearestRank(const std::vector<double>& sorted, double fraction) {
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  // Ranks count from 1 and indexes from 0: for 10 samples, 0.95 gives ceil(9.5) = 10, so index 9.
  // `sorted` must not be empty, which percentiles checks first.
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

std::string number(double value, const std::string& unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, unit.c_str());
  return text;
}

}  // namespace

std::optional<Percentiles> percentiles(std::vector<double> samples) {
  if (samples.empty()) {
    return std::nullopt;
  }
  std::sort(samples.begin(), samples.end());
  return Percentiles{nearestRank(samples, 0.5), nearestRank(samples, 0.95)};
}

std::string table(const std::vector<Figure>& figures) {
  std::string out;
  char line[512];
  std::snprintf(line, sizeof line, "%-58s %8s %11s %11s  %s\n", "Measurement", "samples", "p50",
                "p95", "target");
  out += line;
  for (const auto& figure : figures) {
    const auto figuresOf = percentiles(figure.samples);
    // The strings made by number live until the call ends, so their c_str() pointers stay valid.
    // Without samples both columns show "-".
    std::snprintf(
        line, sizeof line, "%-58s %8zu %11s %11s  %s\n", figure.name.c_str(), figure.samples.size(),
        figuresOf ? number(figuresOf->p50, figure.unit).c_str() : "-",
        figuresOf ? number(figuresOf->p95, figure.unit).c_str() : "-", figure.target.c_str());
    out += line;
  }
  return out;
}

}  // namespace textorra::bench
