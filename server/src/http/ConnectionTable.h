#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ranking {

// Open connections per source and in all, so one client cannot take every connection. A bound of
// 0 lifts it.
class ConnectionTable {
 public:
  ConnectionTable(std::size_t givenPerSource, std::size_t givenTotal) : perSource(givenPerSource), total(givenTotal) {}

  // Takes a place for a connection from `source` (empty: a source not counted on its own, such as
  // the trusted proxy); false when a bound is reached.
  bool admit(const std::string& source);
  void release(const std::string& source);
  std::size_t open() const;

 private:
  const std::size_t perSource;
  const std::size_t total;
  mutable std::mutex mutex;
  std::unordered_map<std::string, std::size_t> bySource;
  std::size_t openCount = 0;
};

}  // namespace ranking
