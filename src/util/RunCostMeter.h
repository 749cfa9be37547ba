#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Wall-clock cost of the run loop and of rendering, frame by frame, for the timedemo. Off unless the
// process entry switches it on; while off, a sample costs one test of a flag.
class RunCostMeter {
 public:
  enum Channel : std::size_t { RUN_LOOP = 0, RENDER = 1, CHANNEL_COUNT = 2 };

  static RunCostMeter& getInstance();

  void setEnabled(bool on) { enabled = on; }
  bool isEnabled() const { return enabled; }

  // Times its own lifetime into a channel.
  class Sample {
   public:
    Sample(RunCostMeter& meter, Channel channel);
    ~Sample();
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;

   private:
    RunCostMeter* meter;
    Channel channel;
    std::chrono::steady_clock::time_point started;
  };

  void add(Channel channel, double microseconds);
  const std::vector<double>& samples(Channel channel) const { return recorded[channel]; }
  // One line per channel that has samples: count, median, 95th percentile, maximum and mean, in
  // microseconds.
  std::string report() const;

 private:
  RunCostMeter() = default;
  bool enabled = false;
  std::array<std::vector<double>, CHANNEL_COUNT> recorded;
};
