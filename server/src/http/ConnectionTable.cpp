/*
 * Counts open connections in all and per source under one mutex; an admit that returned true needs
 * one release with the same source, or the counts drift.
 */
#include "ConnectionTable.h"

namespace ranking {

bool ConnectionTable::admit(const std::string& source) {
  std::lock_guard lock(mutex);
  // Tested before the map is touched, so this refusal leaves no entry behind.
  if (total != 0 && openCount >= total) return false;
  if (!source.empty()) {
    std::size_t& fromSource = bySource[source];
    if (perSource != 0 && fromSource >= perSource) {
      if (fromSource == 0) bySource.erase(source);
      return false;
    }
    ++fromSource;
  }
  ++openCount;
  return true;
}

void ConnectionTable::release(const std::string& source) {
  std::lock_guard lock(mutex);
  --openCount;
  if (source.empty()) return;
  const auto found = bySource.find(source);
  if (found == bySource.end()) return;
  if (--found->second == 0) bySource.erase(found);
}

std::size_t ConnectionTable::open() const {
  std::lock_guard lock(mutex);
  return openCount;
}

}  // namespace ranking
