#pragma once
#include <chrono>
#include <cstddef>
#include <string>

namespace ranking {

// What one client may make the HTTP front hold, each a setting. The defaults leave room for a few
// hundred players behind one shared address while keeping a flood's memory bounded.
struct HttpLimits {
  static constexpr std::chrono::milliseconds DEFAULT_REQUEST_DEADLINE{10'000};
  static constexpr std::chrono::milliseconds DEFAULT_IDLE_TIMEOUT{5'000};
  static constexpr std::size_t DEFAULT_MAX_HEADER_BYTES = 8 * 1024;
  static constexpr std::size_t DEFAULT_MAX_HEADER_LINES = 64;
  static constexpr std::size_t DEFAULT_MAX_BODY_BYTES = 8 * 1024;
  static constexpr std::size_t DEFAULT_CONNECTIONS_PER_SOURCE = 256;
  static constexpr std::size_t DEFAULT_CONNECTIONS = 4096;
  static constexpr std::size_t DEFAULT_FETCH_QUEUE = 1024;
  static constexpr std::size_t DEFAULT_SEND_QUEUE = 64;
  static constexpr std::chrono::milliseconds DEFAULT_STOP_GRACE{4'000};

  // From the first byte of a request (or the start of a TLS handshake) to its last.
  std::chrono::milliseconds requestDeadline = DEFAULT_REQUEST_DEADLINE;
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds idleTimeout = DEFAULT_IDLE_TIMEOUT;
  std::size_t maxHeaderBytes = DEFAULT_MAX_HEADER_BYTES;
  std::size_t maxHeaderLines = DEFAULT_MAX_HEADER_LINES;
  std::size_t maxBodyBytes = DEFAULT_MAX_BODY_BYTES;
  std::size_t connectionsPerSource = DEFAULT_CONNECTIONS_PER_SOURCE;  // 0: no bound
  std::size_t connections = DEFAULT_CONNECTIONS;                      // 0: no bound
  // Threads that answer fetches (0: the cores) and fetches that may wait for them.
  std::size_t fetchThreads = 0;
  std::size_t fetchQueue = DEFAULT_FETCH_QUEUE;
  // Threads that answer sends (0: twice the hashing threads, so one send's database work overlaps
  // another's hash) and sends that may wait for them; beyond that a send is answered busy.
  std::size_t sendThreads = 0;
  std::size_t sendQueue = DEFAULT_SEND_QUEUE;
  // Threads that run the network side (0: two).
  std::size_t networkThreads = 0;
  // On stop: how long replies under way may take before the remaining connections are dropped.
  std::chrono::milliseconds stopGrace = DEFAULT_STOP_GRACE;
  // The one address whose X-Forwarded-For is believed, and whose own connections are not
  // counted per source; empty for none.
  std::string trustedProxy;
};

}  // namespace ranking
