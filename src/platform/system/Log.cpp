#include "platform/system/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {

void debugLine(std::string_view line) {
  static std::mutex lock;  // worker threads (network) may report too
  std::lock_guard guard(lock);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

}  // namespace platform
