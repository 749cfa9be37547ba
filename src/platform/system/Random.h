#pragma once
#include <cstdint>

namespace platform {

// Uniform numbers in [0, 1) from a seedable generator (splitmix64), the same sequence on every
// platform for the same seed.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed) : state(seed) {}
  void seed(std::uint64_t value) { state = value; }
  double next();

 private:
  std::uint64_t state;
};

}  // namespace platform
