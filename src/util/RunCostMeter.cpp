/*
 * Collects durations per channel and summarises them as text. A Sample takes the steady clock when
 * built and its destructor appends the elapsed microseconds through add; report reads what has
 * gathered, and the lists only grow.
 */
#include "util/RunCostMeter.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

// Indexed by Channel, so the order must follow the enum.
constexpr std::array<const char*, RunCostMeter::CHANNEL_COUNT> CHANNEL_NAMES{"run_loop", "render"};

// Takes a copy because sorting would disturb the recorded order. Picks the nearest rank: of 10
// values, share 0.95 gives 9.05, so index 9, the largest.
double percentile(std::vector<double> sorted, double share) {
  if (sorted.empty()) return 0;
  std::sort(sorted.begin(), sorted.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

RunCostMeter& RunCostMeter::getInstance() {
  static RunCostMeter instance;
  return instance;
}

// The flag is read once here, so a sample begun while enabled is still recorded if the meter is
// switched off meanwhile.
RunCostMeter::Sample::Sample(RunCostMeter& owner, Channel which)
    : meter(owner.enabled ? &owner : nullptr), channel(which) {
  if (meter) started = std::chrono::steady_clock::now();
}

RunCostMeter::Sample::~Sample() {
  if (!meter) return;
  meter->add(channel, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
}

void RunCostMeter::add(Channel channel, double microseconds) { recorded[channel].push_back(microseconds); }

std::string RunCostMeter::report() const {
  std::string out;
  for (std::size_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
    const std::vector<double>& values = recorded[channel];
    // An empty channel would divide by zero and dereference the end iterator below.
    if (values.empty()) continue;
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    char line[200];
    std::snprintf(line, sizeof line, "%s frames=%zu median_us=%.2f p95_us=%.2f max_us=%.2f mean_us=%.2f\n",
                  CHANNEL_NAMES[channel], values.size(), percentile(values, 0.5), percentile(values, 0.95),
                  *std::max_element(values.begin(), values.end()), mean);
    out += line;
  }
  return out;
}
